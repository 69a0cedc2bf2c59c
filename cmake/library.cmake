# SPDX-License-Identifier: Apache-2.0
# The one library consumers link: the library's units combined into libzefra, built twice from
# the same objects,
#   zefra_shared  libzefra.so.MAJOR.MINOR.PATCH, SONAME libzefra.so.MAJOR, exporting the API's
#                 symbols only (see zefra.map.in)        target zefra::zefra
#   zefra_static  libzefra.a                             target zefra::zefra_static
# The units stay static libraries of this build, for the tests and for the command, which keeps
# its static link and with it its start-up cost.

# The library's units. The command's own (cmd, engine, http, log, flag, io) stay out: no unit
# below needs them, which the shared library's link checks (--no-undefined).
set(ZEFRA_LIBRARY_UNITS
  zefra_version zefra_error zefra_memory zefra_strconv zefra_time zefra_reflect zefra_json
  zefra_yaml zefra_util zefra_conversion zefra_runtime zefra_api zefra_api_v1beta1)
# Parts of a library unit that belong to the command: the utility package's start-up registers
# an option in the command's option set. Their objects and headers stay out of the library.
set(ZEFRA_COMMAND_ONLY_PARTS zefra/pkg/util/logs)

# The objects of a unit's command-only parts: a regular expression, or "" if it has none.
function(zefra_command_only_objects out unit)
  get_target_property(folder ${unit} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
  set(stems "")
  foreach(part IN LISTS ZEFRA_COMMAND_ONLY_PARTS)
    get_filename_component(part_folder ${part} DIRECTORY)
    if(part_folder STREQUAL folder)
      get_filename_component(stem ${part} NAME)
      list(APPEND stems ${stem})
    endif()
  endforeach()
  if(stems)
    list(JOIN stems "|" stems)
    set(${out} "/${unit}\\.dir/(\\./)?(${stems})\\.cc\\.o(bj)?$" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(zefra_objects "")
set(zefra_command_objects "")
set(zefra_headers "")
set(zefra_generated_headers "")
foreach(unit IN LISTS ZEFRA_LIBRARY_UNITS)
  get_target_property(type ${unit} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    zefra_command_only_objects(command_only ${unit})
    if(command_only)
      list(APPEND zefra_objects "$<FILTER:$<TARGET_OBJECTS:${unit}>,EXCLUDE,${command_only}>")
      list(APPEND zefra_command_objects "$<FILTER:$<TARGET_OBJECTS:${unit}>,INCLUDE,${command_only}>")
    else()
      list(APPEND zefra_objects $<TARGET_OBJECTS:${unit}>)
    endif()
  endif()
  get_target_property(headers ${unit} HEADER_SET)
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "\\.h$" "" stem ${header})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${stem})
    if(relative IN_LIST ZEFRA_COMMAND_ONLY_PARTS)
      continue()
    endif()
    if(header MATCHES "^${PROJECT_BINARY_DIR}/generated/")
      list(APPEND zefra_generated_headers ${header})
    else()
      list(APPEND zefra_headers ${header})
    endif()
  endforeach()
endforeach()

# The exported symbols: the names of these namespaces of zefra's (and the types directly in
# zefra::), with their type information, less the internal parts below, which no inline code of
# a header a program may include reaches. The version script matches mangled names: its
# demangled patterns cannot name type information ("typeinfo for ..." has spaces, and quoted
# patterns are not wildcards). Nor can its wildcards subtract (a global match wins over a local
# one), so each internal part becomes the patterns of every name beside it: for "6detail", the
# names that go on otherwise, "[!6]*", "6[!d]*", "6d[!e]*", ...
set(ZEFRA_EXPORTED_NAMESPACES api runtime conversion util reflect json yaml time strconv memory)
set(ZEFRA_INTERNAL_PARTS json::detail yaml::detail conversion::detail
  conversion::Converter::Impl memory::detail)

# The mangled form of a::b::c without its nesting marks: 1a1b1c.
function(zefra_mangle out name)
  string(REPLACE "::" ";" parts "${name}")
  set(mangled "")
  foreach(part IN LISTS parts)
    string(LENGTH "${part}" length)
    string(APPEND mangled "${length}${part}")
  endforeach()
  set(${out} "${mangled}" PARENT_SCOPE)
endfunction()

# Appends to `out` the patterns of the names that start with `start` but go on with none of
# `hidden`.
function(zefra_patterns_beside out start)
  set(patterns ${${out}})
  set(hidden ${ARGN})
  if(NOT hidden)
    list(APPEND patterns "${start}*")
    set(${out} ${patterns} PARENT_SCOPE)
    return()
  endif()
  # Each proper prefix of a hidden name (written with a leading "." so that the empty one is a
  # list element), and the characters that continue it into one.
  set(prefixes "")
  foreach(name IN LISTS hidden)
    string(LENGTH "${name}" length)
    math(EXPR last "${length} - 1")
    foreach(i RANGE 0 ${last})
      string(SUBSTRING "${name}" 0 ${i} prefix)
      string(SUBSTRING "${name}" ${i} 1 next)
      if(NOT ".${prefix}" IN_LIST prefixes)
        list(APPEND prefixes ".${prefix}")
        set(next_of_${prefix} "")
      endif()
      string(FIND "${next_of_${prefix}}" "${next}" found)
      if(found EQUAL -1)
        string(APPEND next_of_${prefix} "${next}")
      endif()
    endforeach()
  endforeach()
  foreach(marked IN LISTS prefixes)
    string(SUBSTRING "${marked}" 1 -1 prefix)
    list(APPEND patterns "${start}${prefix}[!${next_of_${prefix}}]*")
  endforeach()
  set(${out} ${patterns} PARENT_SCOPE)
endfunction()

# What comes before a nested name: functions and objects, const and reference-qualified
# members, function-local statics, guard variables, type information, vtables, VTTs, thunks.
set(zefra_symbol_kinds _ZN _ZNK _ZNR _ZNO _ZNKR _ZNKO _ZZN _ZZNK _ZGVN _ZGVZN _ZGVZNK
  _ZTIN _ZTSN _ZTVN _ZTTN _ZTh*_N _ZTv*_N _ZTc*_N)
set(zefra_name_patterns "")
foreach(namespace IN LISTS ZEFRA_EXPORTED_NAMESPACES)
  set(hidden "")
  foreach(part IN LISTS ZEFRA_INTERNAL_PARTS)
    if(part MATCHES "^${namespace}::(.*)$")
      zefra_mangle(mangled "${CMAKE_MATCH_1}")
      list(APPEND hidden "${mangled}")
    endif()
  endforeach()
  zefra_mangle(start "zefra::${namespace}")
  zefra_patterns_beside(zefra_name_patterns "${start}" ${hidden})
endforeach()
list(APPEND zefra_name_patterns "5zefra[1-9][A-Z]*" "5zefra[1-9][0-9][A-Z]*")
# The one function directly in zefra:: that a header's inline code calls (Result's value()).
list(APPEND zefra_name_patterns "5zefra20append_terminal_line*")
set(ZEFRA_EXPORT_PATTERNS "")
foreach(kind IN LISTS zefra_symbol_kinds)
  foreach(pattern IN LISTS zefra_name_patterns)
    string(APPEND ZEFRA_EXPORT_PATTERNS "    ${kind}${pattern};\n")
  endforeach()
endforeach()

# Symbols are versioned by the ABI they belong to: while the major version is 0 a minor release
# may break it, so the version node names major and minor, and a program linked against 0.1
# refuses to start with a 0.2 library instead of misbehaving.
set(ZEFRA_SYMBOL_VERSION "ZEFRA_${PROJECT_VERSION_MAJOR}")
if(PROJECT_VERSION_MAJOR EQUAL 0)
  string(APPEND ZEFRA_SYMBOL_VERSION ".${PROJECT_VERSION_MINOR}")
endif()
set(zefra_version_script ${PROJECT_BINARY_DIR}/zefra.map)
configure_file(${PROJECT_SOURCE_DIR}/cmake/zefra.map.in ${zefra_version_script} @ONLY)

add_library(zefra_shared SHARED ${zefra_objects})
add_library(zefra_static STATIC ${zefra_objects})
set_target_properties(zefra_shared PROPERTIES
  OUTPUT_NAME zefra EXPORT_NAME zefra
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
  LINK_DEPENDS ${zefra_version_script})
set_target_properties(zefra_static PROPERTIES OUTPUT_NAME zefra EXPORT_NAME zefra_static)
target_link_options(zefra_shared PRIVATE LINKER:--version-script=${zefra_version_script})
# Every symbol the library's objects use is defined in them or in the libraries it links; this
# is what keeps the command's units out. clang leaves its sanitizer runtimes to the program, so
# its instrumented builds go without the check.
if(NOT ZEFRA_FUZZ AND NOT (ZEFRA_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  target_link_options(zefra_shared PRIVATE LINKER:--no-undefined)
endif()
# The headers include <yaml.h>: its folder is the users' too; the shared library links libyaml
# itself, a static archive leaves that to its user.
target_link_libraries(zefra_shared PRIVATE LibYAML::LibYAML)
target_include_directories(zefra_shared INTERFACE
  $<BUILD_INTERFACE:${LibYAML_INCLUDE_DIR}>
  $<INSTALL_INTERFACE:$<TARGET_PROPERTY:LibYAML::LibYAML,INTERFACE_INCLUDE_DIRECTORIES>>)
target_link_libraries(zefra_static PUBLIC LibYAML::LibYAML)
foreach(library zefra_shared zefra_static)
  target_compile_features(${library} INTERFACE cxx_std_20)
  target_sources(${library} PUBLIC
    FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${zefra_headers}
    FILE_SET generated TYPE HEADERS BASE_DIRS ${PROJECT_BINARY_DIR}/generated
      FILES ${zefra_generated_headers})
endforeach()
add_library(zefra::zefra ALIAS zefra_shared)
add_library(zefra::zefra_static ALIAS zefra_static)

# The command linked against the shared library instead of the units: it shows the start-up
# cost of loading libzefra.so (bench/engine/run.sh compares the two), and its link checks that
# the exported names serve the inline code of the headers it includes. Not installed.
if(ZEFRA_TESTS OR ZEFRA_BENCH)
  add_executable(zefra_on_shared zefra/contrib/zefra/main.cc ${zefra_command_objects})
  foreach(unit zefra_cmd zefra_engine zefra_http zefra_log zefra_flag zefra_io)
    target_sources(zefra_on_shared PRIVATE $<TARGET_OBJECTS:${unit}>)
  endforeach()
  target_include_directories(zefra_on_shared PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(zefra_on_shared PRIVATE zefra_shared HttpParser::HttpParser ${CMAKE_DL_LIBS})
endif()
