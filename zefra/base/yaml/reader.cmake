# The YAML reader: included by this folder's CMakeLists.txt after the zefra_yaml library.
target_sources(zefra_yaml PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/reader.cc
  ${CMAKE_CURRENT_LIST_DIR}/reader_events.cc
  ${CMAKE_CURRENT_LIST_DIR}/json_events.cc)

zefra_test(yaml_reader_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/reader_test.cc
  DEPS zefra_yaml)

zefra_fuzzer(fuzz_yaml_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_yaml_reader.cc
  DEPS zefra_yaml)

zefra_test(yaml_json_events_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/json_events_test.cc ${CMAKE_CURRENT_LIST_DIR}/json_events_diff.cc
  DEPS zefra_yaml)

zefra_fuzzer(fuzz_json_events
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_json_events.cc ${CMAKE_CURRENT_LIST_DIR}/json_events_diff.cc
  DEPS zefra_yaml)
