# SPDX-License-Identifier: Apache-2.0
# Run by cpack after it has made the packages (CPACK_POST_BUILD_SCRIPTS, which lists them in
# CPACK_PACKAGE_FILES). The DEB generator writes the modes of its scratch files into the .deb's
# ar headers, so they follow the umask of whoever packages; each member's mode is set to 100644,
# as dpkg-deb writes it, so that the bytes do not depend on it. The header is 60 bytes of ASCII:
# name (16), time (12), owner (6), group (6), mode (8), size (10), end mark (2); each member's
# data is padded to an even length.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  file(SIZE "${package}" length)
  set(offset 8)
  while(offset LESS length)
    math(EXPR size_at "${offset} + 48")
    file(READ "${package}" size OFFSET ${size_at} LIMIT 10)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no member size at byte ${size_at}")
    endif()
    math(EXPR mode_at "${offset} + 40")
    execute_process(
      COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=\"$2\" conv=notrunc status=none"
        sh "${package}" ${mode_at}
      COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
