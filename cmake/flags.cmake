# SPDX-License-Identifier: Apache-2.0
# Compile and link flags for zefra's own targets (directory-scoped, so a project that adds zefra
# as a subdirectory keeps its own).

include(CheckCXXCompilerFlag)

add_compile_options(-Wall -Wextra)
if(ZEFRA_WERROR)
  add_compile_options(-Werror)
endif()

if(ZEFRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GCC's flow analysis reports false "maybe uninitialized" values inside instrumented library
  # code (std::regex, std::optional); the plain build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
if(ZEFRA_TSAN)
  if(ZEFRA_SANITIZE OR ZEFRA_FUZZ)
    message(FATAL_ERROR "ZEFRA_TSAN cannot be combined with ZEFRA_SANITIZE or ZEFRA_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(ZEFRA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# What Debian's dpkg-buildflags gives its packages: stack protector, fortified libc calls, stack
# clash protection, control-flow protection, and full RELRO with immediate binding. The sanitizer
# and fuzzing builds go without: they instrument the same faults themselves, or others.
if(ZEFRA_HARDENING AND NOT ZEFRA_SANITIZE AND NOT ZEFRA_FUZZ AND NOT ZEFRA_TSAN)
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "ZEFRA_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      add_compile_options(${flag})
    endif()
  endforeach()
  # Fortified calls need the optimiser: not in Debug builds.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
endif()
# Position-independent code throughout: the units' objects also make up the shared library.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
