# SPDX-License-Identifier: Apache-2.0
# Debian packages from the three install components:   cpack -G DEB
#   zefra_VERSION_ARCH.deb         the command (runtime)
#   libzefra0_VERSION_ARCH.deb     the shared library (library; the name carries the SONAME's
#                                  version, as Debian's library packages do)
#   libzefra-dev_VERSION_ARCH.deb  the library for C++ developers (development)

set(CPACK_PACKAGE_NAME zefra)
set(CPACK_PACKAGE_VENDOR "The zefra authors")
set(CPACK_PACKAGE_CONTACT "${ZEFRA_MAINTAINER}")
# CPack's own default summary: CPackDeb then takes each component's description as it stands,
# its first line being the package's synopsis.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY zefra)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime library development)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME zefra)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# libcurl serves https:// endpoints and is loaded at run time (dlopen), so
# dpkg-shlibdeps cannot see it. 7.85.0 introduced CURLOPT_PROTOCOLS_STR, the newest option the
# client sets.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
# The trusted roots for https:// endpoints; an engine to talk to, local or remote.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "ca-certificates")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS "podman | docker.io")
# The first line is the synopsis; CPack indents the rest and turns empty lines into " .".
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
"pod manifests from container images
zefra asks a Docker-compatible container engine which ports each of the
given images exposes and prints one v1beta1 container manifest for them,
in JSON or YAML.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${zefra_package_of_library})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# Shared-library policy: a shlibs file and the ldconfig trigger (control files below), no
# maintainer scripts. CPack's own shlibs and dependency scan would also write postinst and
# postrm scripts that run ldconfig, which the trigger replaces; so the scan is off for this
# package and the dependencies come from dpkg-shlibdeps in CPackSourceDate.cmake.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS OFF)
# A minor release may break the ABI while the major version is 0: programs built against this
# release need one of the same minor.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  math(EXPR zefra_next_minor "${PROJECT_VERSION_MINOR} + 1")
  set(zefra_shlibs_bound
    "${zefra_package_of_library} (>= ${PROJECT_VERSION}), ${zefra_package_of_library} (<< ${PROJECT_VERSION_MAJOR}.${zefra_next_minor}~)")
else()
  math(EXPR zefra_next_major "${PROJECT_VERSION_MAJOR} + 1")
  set(zefra_shlibs_bound
    "${zefra_package_of_library} (>= ${PROJECT_VERSION}), ${zefra_package_of_library} (<< ${zefra_next_major}~)")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/shlibs
  "libzefra ${PROJECT_VERSION_MAJOR} ${zefra_shlibs_bound}\n")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  ${PROJECT_BINARY_DIR}/packaging/shlibs ${PROJECT_BINARY_DIR}/packaging/triggers)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
"C++20 API library of zefra (shared library)
The API records of the internal and v1beta1 versions, Time and IntOrString,
and an object scheme that registers kinds, converts objects between versions
and encodes and decodes them as JSON or YAML.

This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzefra-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The link libzefra.so names this very library; the headers include <yaml.h>, and the archive
# links against libyaml at the user's link time.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "${zefra_package_of_library} (= ${PROJECT_VERSION}), libyaml-dev")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS "cmake, pkgconf")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
"C++20 API library of zefra (development files)
The API records of the internal and v1beta1 versions, Time and IntOrString,
and an object scheme that registers kinds, converts objects between versions
and encodes and decodes them as JSON or YAML.

This package holds the headers, the link to the shared library, the static
archive, the CMake package (find_package(zefra)) and the pkg-config file.")

# Reproducible packages: CPack's DEB generator gives every member of the archives the time
# SOURCE_DATE_EPOCH names. When it is not set, cpack takes the time of the source tree's last
# commit (the file below runs in cpack before the packages are made); outside a git checkout the
# members keep the time of packaging.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
string(CONFIGURE [=[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "@PROJECT_SOURCE_DIR@" log -1 --format=%ct
    OUTPUT_VARIABLE zefra_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE zefra_git_status ERROR_QUIET)
  if(zefra_git_status EQUAL 0 AND zefra_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${zefra_commit_time}")
  endif()
endif()
# The shared library's package depends on what dpkg-shlibdeps finds it linked against.
set(zefra_shlibdeps_dir "@PROJECT_BINARY_DIR@/packaging/shlibdeps")
file(MAKE_DIRECTORY "${zefra_shlibdeps_dir}/debian")
file(TOUCH "${zefra_shlibdeps_dir}/debian/control")
execute_process(COMMAND dpkg-shlibdeps -O "$<TARGET_FILE:zefra_shared>"
  WORKING_DIRECTORY "${zefra_shlibdeps_dir}"
  OUTPUT_VARIABLE zefra_shlibdeps OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${zefra_shlibdeps_dir}")
string(REGEX REPLACE "^shlibs:Depends=" "" CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "${zefra_shlibdeps}")
]=] zefra_cpack_project_config @ONLY)
file(GENERATE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT "${zefra_cpack_project_config}")
# The ar headers of the .deb files take their modes from the umask; set them to one value.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_member_modes.cmake)

include(CPack)
