# SPDX-License-Identifier: Apache-2.0
# Debian packages from the two install components:   cpack -G DEB
#   zefra_VERSION_ARCH.deb         the command (runtime)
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
set(CPACK_COMPONENTS_ALL runtime development)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME zefra)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# libcurl serves tcp:// and https:// endpoints and is loaded at run time (dlopen), so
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

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzefra-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The static libraries link against these at the user's link time.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libyaml-dev, libhttp-parser-dev")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS "cmake, pkgconf")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
"C++20 API library of zefra (development files)
The API records of the internal and v1beta1 versions, Time and IntOrString,
and an object scheme that registers kinds, converts objects between versions
and encodes and decodes them as JSON or YAML.

This package holds the headers, the static libraries, the CMake package
(find_package(zefra)) and the pkg-config file.")

# Reproducible packages: CPack's DEB generator gives every member of the archives the time
# SOURCE_DATE_EPOCH names. When it is not set, cpack takes the time of the source tree's last
# commit (the file below runs in cpack before each package is made); outside a git checkout the
# members keep the time of packaging.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackSourceDate.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} @ONLY CONTENT [=[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "@PROJECT_SOURCE_DIR@" log -1 --format=%ct
    OUTPUT_VARIABLE zefra_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE zefra_git_status ERROR_QUIET)
  if(zefra_git_status EQUAL 0 AND zefra_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${zefra_commit_time}")
  endif()
endif()
]=])
# The ar headers of the .deb files take their modes from the umask; set them to one value.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_member_modes.cmake)

include(CPack)
