# SPDX-License-Identifier: Apache-2.0
# Install rules in two components:
#   runtime      the zefra command, its manual page, the licence and the documents
#   development  the library's headers (at their zefra/... paths), its static libraries, the
#                exported zefra:: targets with zefraConfig.cmake, and zefra.pc
# Nothing else: no test, benchmark or fuzzing program.

include(CMakePackageConfigHelpers)

set(ZEFRA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zefra)
set(ZEFRA_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(ZEFRA_MAINTAINER "zefra developers <zefra-dev@zefra.invalid>" CACHE STRING
  "Maintainer named in the Debian packages and their changelog")

# ---- runtime ----
install(TARGETS zefra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)

# The manual page, compressed the way Debian ships them (man reads both forms).
configure_file(doc/zefra.1.in ${PROJECT_BINARY_DIR}/doc/zefra.1 @ONLY)
set(zefra_man ${PROJECT_BINARY_DIR}/doc/zefra.1.gz)
add_custom_command(OUTPUT ${zefra_man}
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/doc/zefra.1 > ${zefra_man}
  DEPENDS ${PROJECT_BINARY_DIR}/doc/zefra.1
  VERBATIM)
add_custom_target(zefra_man ALL DEPENDS ${zefra_man})
install(FILES ${zefra_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)

# Folders the install creates get the usual modes whatever the umask of the one installing, so
# packages built on different machines hold the same modes.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Each package's doc folder holds its copyright file and changelog, as Debian expects of every
# package, and a guide: the command's the README, the library's doc/library.md; the command's also
# holds the licence text and the changelog in its long form.
set(zefra_docs_of_runtime ${CMAKE_INSTALL_DATAROOTDIR}/doc/zefra)
set(zefra_docs_of_development ${CMAKE_INSTALL_DATAROOTDIR}/doc/libzefra-dev)
configure_file(packaging/copyright ${PROJECT_BINARY_DIR}/doc/copyright COPYONLY)
configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/doc/changelog > ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog
  VERBATIM)
add_custom_target(zefra_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
set(zefra_docs_runtime README.md)
# The library's users get their own guide, and the programs it quotes.
set(zefra_docs_development doc/library.md)
foreach(component runtime development)
  install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
    ${zefra_docs_${component}}
    DESTINATION ${zefra_docs_of_${component}} COMPONENT ${component})
endforeach()
install(DIRECTORY examples/ DESTINATION ${zefra_docs_of_development}/examples
  COMPONENT development)
install(FILES LICENSE CHANGELOG.md DESTINATION ${zefra_docs_of_runtime} COMPONENT runtime)

# ---- development ----
get_property(zefra_libraries GLOBAL PROPERTY ZEFRA_INSTALLED_LIBRARIES)
install(TARGETS ${zefra_libraries} EXPORT zefraTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT zefraTargets NAMESPACE zefra:: DESTINATION ${ZEFRA_CMAKE_DIR}
  COMPONENT development)

# A stripped install (cpack, cmake --install --strip) also drops the compiler's version notes, the
# .comment sections, from the command and from every object of the static libraries.
function(zefra_install_drop_comments component)
  set(files "")
  foreach(target ${ARGN})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(destination ${CMAKE_INSTALL_BINDIR})
    elseif(type STREQUAL "STATIC_LIBRARY")
      set(destination ${CMAKE_INSTALL_LIBDIR})
    else()
      continue()
    endif()
    string(APPEND files " \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"")
  endforeach()
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  foreach(file ${files})
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section .comment \"\${file}\"
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()" COMPONENT ${component})
endfunction()
if(CMAKE_OBJCOPY)
  zefra_install_drop_comments(runtime zefra)
  zefra_install_drop_comments(development ${zefra_libraries})
endif()

configure_package_config_file(cmake/zefraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zefraConfig.cmake
  INSTALL_DESTINATION ${ZEFRA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zefraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/zefraConfig.cmake
    ${PROJECT_BINARY_DIR}/zefraConfigVersion.cmake
    cmake/modules/FindLibYAML.cmake
    cmake/modules/FindHttpParser.cmake
  DESTINATION ${ZEFRA_CMAKE_DIR} COMPONENT development)

# pkg-config: only static libraries are installed, so the plain --libs line already names every
# library in link order (users first) and the libraries under them.
set(zefra_pc_libs "")
list(REVERSE zefra_libraries)
foreach(library ${zefra_libraries})
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    string(APPEND zefra_pc_libs " -l${library}")
  endif()
endforeach()
file(RELATIVE_PATH zefra_pc_prefix
  ${CMAKE_INSTALL_PREFIX}/${ZEFRA_PKGCONFIG_DIR} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" zefra_pc_prefix "${zefra_pc_prefix}")
set(zefra_pc_dl "")
foreach(library ${CMAKE_DL_LIBS})
  string(APPEND zefra_pc_dl " -l${library}")
endforeach()
configure_file(cmake/zefra.pc.in ${PROJECT_BINARY_DIR}/zefra.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zefra.pc DESTINATION ${ZEFRA_PKGCONFIG_DIR}
  COMPONENT development)
