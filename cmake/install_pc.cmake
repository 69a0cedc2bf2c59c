# SPDX-License-Identifier: Apache-2.0
# Writes zefra.pc as it is installed (install.cmake runs this with install(CODE)), so that it names
# the folders of the prefix being installed into, absolute and without "." or ".." segments:
# pkg-config then leaves out system folders (-I/usr/include), as it does for every other package.
# A DESTDIR (cpack's staging folder) is not part of the prefix. Set by the caller:
#   ZEFRA_PC_TEMPLATE      cmake/zefra.pc.in
#   ZEFRA_PC_STAGING       a folder of the build tree, where the file is written before it is
#                          installed (in a folder of its own for each destination, so that
#                          installs into two places at once do not meet)
#   ZEFRA_PC_DESTINATION   the folder of zefra.pc, relative to the prefix or absolute
#   ZEFRA_PC_INCLUDEDIR    CMAKE_INSTALL_INCLUDEDIR and CMAKE_INSTALL_LIBDIR, relative to the
#   ZEFRA_PC_LIBDIR        prefix or absolute
#   PROJECT_VERSION, PROJECT_DESCRIPTION

cmake_path(SET ZEFRA_PC_PREFIX NORMALIZE "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "(.)/$" "\\1" ZEFRA_PC_PREFIX "${ZEFRA_PC_PREFIX}")

# A folder below the prefix is written relative to ${prefix}, so that
# `pkg-config --define-variable=prefix=...` moves it; any other one as the absolute path it is.
function(zefra_pc_folder variable)
  set(folder "${${variable}}")
  if(NOT IS_ABSOLUTE "${folder}")
    cmake_path(SET relative NORMALIZE "${folder}")
    string(REGEX REPLACE "/$" "" relative "${relative}")
    if(NOT ZEFRA_PC_PREFIX STREQUAL "/" AND NOT relative MATCHES "^(\\.\\.(/|$)|\\.?$)")
      set(${variable} "\${prefix}/${relative}" PARENT_SCOPE)
      return()
    endif()
    set(folder "${ZEFRA_PC_PREFIX}/${folder}")
  endif()
  cmake_path(SET folder NORMALIZE "${folder}")
  string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
  set(${variable} "${folder}" PARENT_SCOPE)
endfunction()
zefra_pc_folder(ZEFRA_PC_INCLUDEDIR)
zefra_pc_folder(ZEFRA_PC_LIBDIR)

string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staged "${ZEFRA_PC_STAGING}/${destination}/zefra.pc")
configure_file("${ZEFRA_PC_TEMPLATE}" "${staged}" @ONLY)
# An absolute destination (CMAKE_INSTALL_LIBDIR given absolute) stands as it is, as install()
# takes it.
if(IS_ABSOLUTE "${ZEFRA_PC_DESTINATION}")
  set(folder "${ZEFRA_PC_DESTINATION}")
else()
  set(folder "${CMAKE_INSTALL_PREFIX}/${ZEFRA_PC_DESTINATION}")
endif()
file(INSTALL DESTINATION "${folder}" TYPE FILE FILES "${staged}")
