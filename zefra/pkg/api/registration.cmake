# The internal registrations and conversions: included by this folder's CMakeLists.txt after the
# zefra_api library.
target_sources(zefra_api PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/register.cc
  ${CMAKE_CURRENT_LIST_DIR}/conversion.cc)
target_link_libraries(zefra_api PUBLIC zefra_runtime)

zefra_test(api_registration_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/register_test.cc ${CMAKE_CURRENT_LIST_DIR}/conversion_test.cc
  DEPS zefra_api)
