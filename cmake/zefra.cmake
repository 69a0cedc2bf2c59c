# SPDX-License-Identifier: Apache-2.0
# The three kinds of target every unit folder declares: libraries, GoogleTest programs and
# libFuzzer targets.

include(GoogleTest)

# zefra_library(NAME [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...] [PRIVATE_HEADERS ...] [INTERNAL])
#
# One static library per unit (an interface library when it has no sources), with the alias
# zefra::<NAME without its zefra_ prefix>, for this build alone (its tests and the command). Its
# headers are the *.h, *.inc and *.def (record entries that headers expand) files of the calling
# folder, less test helpers and PRIVATE_HEADERS: the API. Its headers that are never installed
# are in its internal/ folder, for the project's own code wherever that needs them, so the line
# between the two is seen in every path; the library's units are combined into libzefra
# (cmake/library.cmake), which installs their headers at the same zefra/... paths the sources
# include them by. INTERNAL marks a library of the command, which has no header set.
function(zefra_library name)
  cmake_parse_arguments(ARG "INTERNAL" "" "SOURCES;DEPS;PRIVATE_DEPS;PRIVATE_HEADERS" ${ARGN})
  string(REGEX REPLACE "^zefra_" "" short_name ${name})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    set(scope PUBLIC)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  add_library(zefra::${short_name} ALIAS ${name})
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${short_name})
  target_compile_features(${name} ${scope} cxx_std_20)
  target_include_directories(${name} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  if(ARG_INTERNAL)
    return()
  endif()

  file(GLOB headers CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.inc ${CMAKE_CURRENT_SOURCE_DIR}/*.def)
  list(FILTER headers EXCLUDE REGEX "(_test|testing|test_|sample_types|fuzz)[^/]*$")
  foreach(private ${ARG_PRIVATE_HEADERS})
    list(REMOVE_ITEM headers ${CMAKE_CURRENT_SOURCE_DIR}/${private})
  endforeach()
  target_sources(${name} ${scope}
    FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${headers})
  set_property(GLOBAL APPEND PROPERTY ZEFRA_INSTALLED_LIBRARIES ${name})
endfunction()

# zefra_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [ENVIRONMENT ...])
#
# One GoogleTest program per unit. Each of its cases becomes a test of its own, named
# NAME.Suite.Case, so a failure names the case.
function(zefra_test name)
  if(NOT ZEFRA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  set(properties)
  if(ARG_LABELS)
    list(APPEND properties LABELS ${ARG_LABELS})
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${properties})
endfunction()

# zefra_fuzzer(NAME SOURCES ... [DEPS ...]): a libFuzzer target, built only with ZEFRA_FUZZ.
function(zefra_fuzzer name)
  if(NOT ZEFRA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
