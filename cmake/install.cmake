# SPDX-License-Identifier: Apache-2.0
# Install rules in three components, one per Debian package (cmake/package.cmake):
#   runtime      the zefra command, its manual page, its bash completion, the licence and the
#                documents
#   library      the shared library libzefra.so.MAJOR and what Debian ships beside it
#   development  the library's headers (at their zefra/... paths), the link libzefra.so, the
#                static archive libzefra.a, the exported zefra::zefra and zefra::zefra_static
#                targets with zefraConfig.cmake, and zefra.pc
# Nothing else: no test, benchmark or fuzzing program, no unit library of the build.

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

# The bash completion, where bash-completion loads it from when zefra is first completed.
install(FILES zefra/contrib/zefra/completion/zefra
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT runtime)

# Folders the install creates get the usual modes whatever the umask of the one installing, so
# packages built on different machines hold the same modes.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The Debian package of each component (cmake/package.cmake); the shared library's name carries
# the SONAME's version, as Debian's library packages do.
set(zefra_package_of_runtime zefra)
set(zefra_package_of_library libzefra${PROJECT_VERSION_MAJOR})
set(zefra_package_of_development libzefra-dev)

# Each package's doc folder holds its copyright file and its changelog (the Debian form, from
# packaging/changelog-COMPONENT.txt, describing the version the package ships), as Debian
# expects of every package.
configure_file(packaging/copyright ${PROJECT_BINARY_DIR}/doc/copyright COPYONLY)
set(zefra_changelogs "")
foreach(component runtime library development)
  set(changelog ${PROJECT_BINARY_DIR}/doc/${zefra_package_of_${component}}/changelog)
  file(READ packaging/changelog-${component}.txt ZEFRA_CHANGELOG_ENTRY)
  string(REGEX REPLACE "\n+$" "" ZEFRA_CHANGELOG_ENTRY "${ZEFRA_CHANGELOG_ENTRY}")
  configure_file(packaging/changelog.in ${changelog} @ONLY)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND gzip -9 -n -c ${changelog} > ${changelog}.gz
    DEPENDS ${changelog}
    VERBATIM)
  list(APPEND zefra_changelogs ${changelog}.gz)
endforeach()
add_custom_target(zefra_changelog ALL DEPENDS ${zefra_changelogs})

# ---- the documents of each package: add a package's documents here ----
# Files (relative to the source tree) installed into the doc folder of each package, beside its
# copyright and changelog.gz; a folder of documents (examples) goes into
# ZEFRA_DOC_DIRECTORIES_<component>, installed as a folder of that name.
set(ZEFRA_DOCS_runtime LICENSE CHANGELOG.md)
set(ZEFRA_DOCS_library)
# The library's users get a guide of their own, and the programs it quotes.
set(ZEFRA_DOCS_development doc/library.md CHANGELOG.md)
set(ZEFRA_DOC_DIRECTORIES_runtime)
set(ZEFRA_DOC_DIRECTORIES_library)
set(ZEFRA_DOC_DIRECTORIES_development examples)
# ----

foreach(component runtime library development)
  set(package ${zefra_package_of_${component}})
  set(destination ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/${package}/changelog.gz
      ${ZEFRA_DOCS_${component}}
    DESTINATION ${destination} COMPONENT ${component})
  foreach(directory IN LISTS ZEFRA_DOC_DIRECTORIES_${component})
    install(DIRECTORY ${directory} DESTINATION ${destination} COMPONENT ${component})
  endforeach()
endforeach()

# The command's README is about using the command, not the source tree's.
install(FILES doc/README.user.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${zefra_package_of_runtime}
  RENAME README.md COMPONENT runtime)

# ---- library and development ----
install(TARGETS zefra_shared zefra_static EXPORT zefraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
    NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development
  FILE_SET generated DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT zefraTargets NAMESPACE zefra:: DESTINATION ${ZEFRA_CMAKE_DIR}
  COMPONENT development)

# A stripped install (cpack, cmake --install --strip) also drops the compiler's version notes, the
# .comment sections, from the command, the shared library and every object of the archive.
function(zefra_install_drop_comments component)
  set(files "")
  foreach(target ${ARGN})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(destination ${CMAKE_INSTALL_BINDIR})
    elseif(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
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
  zefra_install_drop_comments(library zefra_shared)
  zefra_install_drop_comments(development zefra_static)
endif()

configure_package_config_file(cmake/zefraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zefraConfig.cmake
  INSTALL_DESTINATION ${ZEFRA_CMAKE_DIR})
# Semantic versioning: while the major version is 0 a minor release may break the API, so
# find_package(zefra 0.1) takes 0.1.x alone; from 1.0 on, any later release of the same major.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(zefra_version_compatibility SameMinorVersion)
else()
  set(zefra_version_compatibility SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zefraConfigVersion.cmake
  COMPATIBILITY ${zefra_version_compatibility})
install(FILES
    ${PROJECT_BINARY_DIR}/zefraConfig.cmake
    ${PROJECT_BINARY_DIR}/zefraConfigVersion.cmake
    cmake/modules/FindLibYAML.cmake
  DESTINATION ${ZEFRA_CMAKE_DIR} COMPONENT development)

# pkg-config: one library. A static link (pkg-config --static, with -l:libzefra.a or -static)
# also needs libyaml, named in Requires.private. The headers need C++20, which Cflags asks for, so
# that `c++ prog.cc $(pkg-config --cflags --libs zefra)` builds with any compiler's default. The
# file is written at install time, for the prefix installed into (cmake/install_pc.cmake).
install(CODE "
  set(ZEFRA_PC_TEMPLATE [[${PROJECT_SOURCE_DIR}/cmake/zefra.pc.in]])
  set(ZEFRA_PC_STAGING [[${PROJECT_BINARY_DIR}/pkgconfig]])
  set(ZEFRA_PC_DESTINATION [[${ZEFRA_PKGCONFIG_DIR}]])
  set(ZEFRA_PC_INCLUDEDIR [[${CMAKE_INSTALL_INCLUDEDIR}]])
  set(ZEFRA_PC_LIBDIR [[${CMAKE_INSTALL_LIBDIR}]])
  set(PROJECT_VERSION [[${PROJECT_VERSION}]])
  set(PROJECT_DESCRIPTION [[${PROJECT_DESCRIPTION}]])
  include([[${PROJECT_SOURCE_DIR}/cmake/install_pc.cmake]])
" COMPONENT development)
