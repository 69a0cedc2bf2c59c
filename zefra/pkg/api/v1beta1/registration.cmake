# The v1beta1 registrations and conversions: included by this folder's CMakeLists.txt after the
# zefra_api_v1beta1 library.
target_sources(zefra_api_v1beta1 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/register.cc
  ${CMAKE_CURRENT_LIST_DIR}/conversion.cc)
target_link_libraries(zefra_api_v1beta1 PUBLIC zefra_runtime zefra_strconv)

zefra_test(api_v1beta1_registration_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/register_test.cc ${CMAKE_CURRENT_LIST_DIR}/conversion_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/roundtrip_test.cc
  DEPS zefra_api_v1beta1)

zefra_fuzzer(fuzz_decode
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_decode.cc
  DEPS zefra_api_v1beta1)
