#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The checks of zefra as installed and packaged, run by CTest from a configured build tree:
#   check.sh install       installs into a fresh prefix; the file list must be installed_files.txt
#   check.sh cmake-config  tests/consumer/project built with find_package(zefra), against the shared
#                          library (zefra::zefra) and the static archive (zefra::zefra_static),
#                          prints expected.json
#   check.sh pkg-config    the same program built through pkg-config (-lzefra, and the archive
#                          with --static) prints expected.json
#   check.sh pkg-config-line  the guide's compile lines (g++ prog.cc $(pkg-config --cflags --libs
#                          zefra), and its static one) build a guide example with the default
#                          standard of g++ and clang++; zefra.pc names its folders without . or ..
#   check.sh version       find_package(zefra 0.1) finds the installed 0.1.0; other minors,
#                          majors and later patch levels do not
#   check.sh symbols       libzefra.so has its SONAME, no RPATH, none of the command's libraries,
#                          and exports zefra's API names alone: no internal part, no unit of the
#                          command, no instantiation of the C++ library's
#   check.sh subdirectory  a project adding zefra with add_subdirectory gets zefra:: targets, none
#                          of zefra's tests, and nothing of zefra built unless it links it
#   check.sh deb           cpack -G DEB gives the three packages with the expected fields and files
#   check.sh reproducible  two packagings, in two folders, at two times, under two umasks, give
#                          the same .deb files byte for byte (the time being the last commit's)
#   check.sh hardening     the installed command and shared library pass Debian's hardening-check
#   check.sh man           the manual page passes groff's warnings check
#   check.sh readme        the README's library example is the consumer's source, verbatim
#   check.sh changelog     CHANGELOG.md opens with this version's heading, and names no release
#                          "Unreleased"
#   check.sh guide         every code block of doc/library.md is a verbatim excerpt of the example
#                          or of the expected output its marker line names
#   check.sh examples-cmake       the installed examples built with find_package(zefra), against
#                                 the shared library and the archive, print
#                                 tests/consumer/examples/NAME.out
#   check.sh examples-pkg-config  the same, built by their Makefile through pkg-config
#   check.sh headers       no installed header is internal or includes one that is not installed,
#                          and every one compiles on its own with GCC and clang, -Wall -Wextra
#                          -Wpedantic, warnings as errors
# Settings come from the environment: ZEFRA_BUILD (the build tree), ZEFRA_WORK (a scratch folder
# of this build tree), ZEFRA_LIBDIR, ZEFRA_CONFIG (the build type in lower case), ZEFRA_VERSION,
# CXX, CMAKE_GENERATOR, ZEFRA_LAUNCHER (may be empty).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$ZEFRA_BUILD
work=$ZEFRA_WORK
prefix=$work/prefix
mkdir -p "$work"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Runs program $1 of the installed tree, which must load libzefra.so ($2 shared) or must not ($2
# static), and compares what it prints with file $3; $4 names it in failures. The tree is off the
# loader's path: the shared library is found by LD_LIBRARY_PATH.
expect_run() {
  local program=$1 linked=$2 expected=$3 label=$4 output
  if loads_libzefra "$program"; then
    [ "$linked" = shared ] || fail "$label loads libzefra.so"
  else
    [ "$linked" = static ] || fail "$label does not load libzefra.so"
  fi
  output=$(LD_LIBRARY_PATH=$prefix/$ZEFRA_LIBDIR "$program") || fail "$label exited with status $?"
  if [ "$output" != "$(cat "$expected")" ]; then
    diff <(echo "$output") "$expected" >&2 || true
    fail "$label printed something else than ${expected#"$source_dir"/}"
  fi
}

# Runs a consumer program and compares its output with expected.json; `linked` says whether the
# program must load libzefra.so (shared) or must not (static).
expect_output() {
  expect_run "$1" "$2" "$here/expected.json" "$1"
  echo "$1 ($2) printed expected.json"
}

# Splits a Markdown text into its fenced code blocks: block N goes to DIR/N, and DIR/index gets
# the line "N LANGUAGE MARKER" for it, MARKER being the text of an HTML comment on the line just
# before the opening fence ("-" when there is none).
fenced_blocks() {
  local doc=$1 dir=$2
  rm -rf "$dir" && mkdir -p "$dir"
  awk -v dir="$dir" '
    in_block && /^```/ { in_block = 0; close(file); previous = ""; next }
    in_block { print > file; next }
    /^```/ {
      n++; in_block = 1; file = dir "/" n
      language = substr($0, 4); if (language == "") language = "-"
      marker = "-"
      if (previous ~ /^<!-- .* -->$/) { marker = substr(previous, 6, length(previous) - 9) }
      print n, language, marker > (dir "/index")
      printf "" > file
      next
    }
    { previous = $0 }
  ' "$doc"
  touch "$dir/index"
}

# Whether the lines of file $1 appear, one after another, among the lines of file $2.
is_excerpt() {
  awk 'NR == FNR { block[++lines] = $0; next }
    { text[++total] = $0 }
    END {
      if (lines == 0) exit 1
      for (start = 1; start + lines - 1 <= total; start++) {
        for (i = 1; i <= lines && text[start + i - 1] == block[i]; i++) {}
        if (i > lines) exit 0
      }
      exit 1
    }' "$1" "$2"
}

# Whether program $1 loads libzefra.so; ldd's list is read whole, not through a pipe: a grep -q
# that stops at its first match could end ldd with SIGPIPE, which pipefail reports as no match.
loads_libzefra() {
  local libraries
  libraries=$(LD_LIBRARY_PATH=$prefix/$ZEFRA_LIBDIR ldd "$1") || fail "ldd $1 failed"
  [[ $libraries == *libzefra.so* ]]
}

# Builds nothing: runs each example program of folder $1, which must load libzefra.so ($2
# shared) or must not ($2 static), and compares its output with tests/consumer/examples/NAME.out.
expect_example_outputs() {
  local bin=$1 linked=$2 expected name
  for expected in "$here"/examples/*.out; do
    name=$(basename "$expected" .out)
    expect_run "$bin/$name" "$linked" "$expected" "example $name ($linked)"
  done
  echo "$(find "$here/examples" -name '*.out' | wc -l) examples ($linked) printed their expected output"
}

launcher=()
[ -z "${ZEFRA_LAUNCHER:-}" ] || launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$ZEFRA_LAUNCHER")

case ${1:-} in
  install)
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    (cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed.txt"
    sed "s|@LIBDIR@|$ZEFRA_LIBDIR|g; s|@CONFIG@|$ZEFRA_CONFIG|g" "$here/installed_files.txt" | LC_ALL=C sort >"$work/expected.txt"
    if ! diff -u "$work/expected.txt" "$work/installed.txt"; then
      fail "the installed files differ from tests/consumer/installed_files.txt (- expected, + installed)"
    fi
    # The command's users get their own README, not the source tree's.
    cmp "$source_dir/doc/README.user.md" "$prefix/share/doc/zefra/README.md" ||
      fail "share/doc/zefra/README.md is not doc/README.user.md"
    echo "$(wc -l <"$work/installed.txt") files installed, as expected"
    ;;
  cmake-config)
    for linked in shared static; do
      dir=$work/cmake-config-$linked
      rm -rf "$dir"
      static=OFF
      [ "$linked" = shared ] || static=ON
      cmake -S "$here/project" -B "$dir" -G "$CMAKE_GENERATOR" \
        -DCMAKE_CXX_COMPILER="$CXX" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON \
        -DCONSUMER_STATIC=$static >"$dir.log" 2>&1 || { cat "$dir.log"; fail "configuring the consumer ($linked)"; }
      cmake --build "$dir" >"$dir.log" 2>&1 || { cat "$dir.log"; fail "building the consumer ($linked)"; }
      expect_output "$dir/consumer" $linked
    done
    ;;
  pkg-config)
    rm -rf "$work/pkg-config" && mkdir -p "$work/pkg-config"
    export PKG_CONFIG_PATH=$prefix/$ZEFRA_LIBDIR/pkgconfig
    [ "$(pkg-config --modversion zefra)" = "$ZEFRA_VERSION" ] || fail "zefra.pc does not give version $ZEFRA_VERSION"
    libs=$(pkg-config --libs zefra)
    [[ " $libs " == *" -lzefra "* ]] && [ "$(wc -w <<<"$libs")" -eq 2 ] ||
      fail "pkg-config --libs zefra is not one library: $libs"
    # shellcheck disable=SC2046,SC2086 # the flags are meant to split into words
    "$CXX" -std=c++20 -O2 -o "$work/pkg-config/consumer" "$here/project/main.cc" \
      $(pkg-config --cflags zefra) $libs
    expect_output "$work/pkg-config/consumer" shared
    # The archive: the same library named by its file, with what --static adds for it.
    static_libs=$(pkg-config --static --libs zefra | sed -E 's/(^| )-lzefra( |$)/ -l:libzefra.a /')
    # shellcheck disable=SC2046,SC2086
    "$CXX" -std=c++20 -O2 -o "$work/pkg-config/consumer-static" "$here/project/main.cc" \
      $(pkg-config --cflags zefra) $static_libs
    expect_output "$work/pkg-config/consumer-static" static
    echo "link lines: $libs | $static_libs"
    ;;
  pkg-config-line)
    # The guide's compile lines, as the guide writes them, with each compiler's default standard
    # (zefra.pc asks for C++20 itself), and flags that name the installed folders plainly.
    export PKG_CONFIG_PATH=$prefix/$ZEFRA_LIBDIR/pkgconfig
    # shellcheck disable=SC2016 # the lines as the guide writes them, expanded where they run
    shared_line='g++ prog.cc $(pkg-config --cflags --libs zefra)'
    # shellcheck disable=SC2016
    static_line='g++ prog.cc $(pkg-config --cflags --libs-only-L zefra) -l:libzefra.a $(pkg-config --libs yaml-0.1)'
    for line in "$shared_line" "$static_line"; do
      grep -qxF "$line" "$source_dir/doc/library.md" || fail "doc/library.md does not show: $line"
    done
    for query in --cflags --libs "--static --libs"; do
      # shellcheck disable=SC2086 # the query is meant to split into words
      flags=$(pkg-config $query zefra)
      for word in $flags; do
        [[ $word != *'/../'* && $word != *'/./'* && $word != *'/..' && $word != *'/.' && $word != *'//'* ]] ||
          fail "pkg-config $query zefra names a folder with a . or .. segment: $flags"
      done
    done
    [ "$(pkg-config --variable=includedir zefra)" = "$prefix/include" ] ||
      fail "zefra.pc's includedir is $(pkg-config --variable=includedir zefra), not $prefix/include"
    [ "$(pkg-config --variable=libdir zefra)" = "$prefix/$ZEFRA_LIBDIR" ] ||
      fail "zefra.pc's libdir is $(pkg-config --variable=libdir zefra), not $prefix/$ZEFRA_LIBDIR"
    # A prefix given with "." and ".." segments and a trailing slash is written as the folder it
    # names; one under /usr (a package's, staged by DESTDIR as cpack does) leaves only what is not
    # a system folder.
    rm -rf "$work/pkg-config-line" && mkdir -p "$work/pkg-config-line/spelled/x"
    plain=$work/pkg-config-line/spelled/prefix
    cmake --install "$build" --prefix "$work/pkg-config-line/spelled/x/.././prefix/" \
      --component development >/dev/null
    read -ra words < <(PKG_CONFIG_PATH=$plain/$ZEFRA_LIBDIR/pkgconfig pkg-config --cflags --libs zefra)
    got=${words[*]}
    [ "$got" = "-std=c++20 -I$plain/include -L$plain/$ZEFRA_LIBDIR -lzefra" ] ||
      fail "zefra.pc installed into a prefix spelled with . and ..: $got"
    DESTDIR=$work/pkg-config-line/staged cmake --install "$build" --prefix /usr \
      --component development >/dev/null
    read -ra words < <(PKG_CONFIG_PATH=$work/pkg-config-line/staged/usr/$ZEFRA_LIBDIR/pkgconfig \
      pkg-config --cflags --libs zefra)
    got=${words[*]}
    [ "$got" = "-std=c++20 -lzefra" ] || fail "zefra.pc of a package under /usr: $got"
    # A library folder configured as an absolute path is where the file goes and what it names.
    absolute=$work/pkg-config-line/absolute
    cmake -DCMAKE_INSTALL_PREFIX="$absolute/prefix" \
      -DZEFRA_PC_TEMPLATE="$source_dir/cmake/zefra.pc.in" -DZEFRA_PC_STAGING="$absolute/staging" \
      -DZEFRA_PC_DESTINATION="$absolute/lib/pkgconfig" -DZEFRA_PC_INCLUDEDIR=include \
      -DZEFRA_PC_LIBDIR="$absolute/lib" -DPROJECT_VERSION=0.1.0 -DPROJECT_DESCRIPTION=zefra \
      -P "$source_dir/cmake/install_pc.cmake" >/dev/null
    got=$(PKG_CONFIG_PATH=$absolute/lib/pkgconfig pkg-config --variable=libdir zefra 2>&1) || true
    [ "$got" = "$absolute/lib" ] ||
      fail "zefra.pc for a library folder configured as $absolute/lib: $got"
    compilers=(g++)
    if command -v clang++ >/dev/null; then
      compilers+=(clang++)
    else
      echo "SKIPPED clang: clang++ is not installed"
    fi
    for compiler in "${compilers[@]}"; do
      for linked in shared static; do
        dir=$work/pkg-config-line/$compiler-$linked
        mkdir -p "$dir"
        cp "$prefix/share/doc/libzefra-dev/examples/pod.cc" "$dir/prog.cc"
        line=$shared_line
        [ "$linked" = shared ] || line=$static_line
        (cd "$dir" && eval "${compiler}${line#g++}") >"$dir.log" 2>&1 ||
          { cat "$dir.log"; fail "$compiler: ${compiler}${line#g++}"; }
        expect_run "$dir/a.out" "$linked" "$here/examples/pod.out" "$compiler ($linked): pod.cc"
        echo "$compiler ($linked): ${compiler}${line#g++}"
      done
    done
    echo "pkg-config --cflags zefra: $(pkg-config --cflags zefra)"
    ;;
  version)
    # Same-minor compatibility while the major version is 0: a 0.x minor may break the API.
    while read -r requested verdict; do
      dir=$work/version-$requested
      rm -rf "$dir"
      cmake -S "$here/version" -B "$dir" -DZEFRA_REQUESTED="$requested" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON >"$dir.log" 2>&1 ||
        { cat "$dir.log"; fail "configuring the version consumer ($requested)"; }
      got=$(sed -n "s/^-- zefra $requested: //p" "$dir.log")
      [[ $got == "$verdict"* ]] || fail "find_package(zefra $requested): $got, expected $verdict"
      echo "find_package(zefra $requested): $got"
    done <<'CASES'
0.1 found
0.1.0 found
0.2 not found
0.0 not found
1.0 not found
0.1.1 not found
CASES
    ;;
  symbols)
    library=$prefix/$ZEFRA_LIBDIR/libzefra.so.$ZEFRA_VERSION
    [ -f "$library" ] || fail "$library is not installed"
    dynamic=$(readelf -d "$library")
    grep -q "Library soname: \[libzefra.so.${ZEFRA_VERSION%%.*}\]" <<<"$dynamic" ||
      fail "libzefra.so's SONAME: $(grep SONAME <<<"$dynamic")"
    if grep -Eq 'RPATH|RUNPATH' <<<"$dynamic"; then
      fail "libzefra.so has a run path: $(grep -E 'RPATH|RUNPATH' <<<"$dynamic")"
    fi
    if grep -Eq 'NEEDED.*(curl|http_parser|libdl)' <<<"$dynamic"; then
      fail "libzefra.so needs a library of the command: $(grep NEEDED <<<"$dynamic")"
    fi
    # Every symbol carries the ABI's version node: major and minor while the major is 0.
    node=ZEFRA_${ZEFRA_VERSION%.*}
    [ "${ZEFRA_VERSION%%.*}" = 0 ] || node=ZEFRA_${ZEFRA_VERSION%%.*}
    if bad=$(nm -D --defined-only "$library" | grep -v -e "@@$node$" -e " A $node$"); then
      fail "libzefra.so exports symbols outside version $node: $(head -5 <<<"$bad")"
    fi
    # Each defined symbol's mangled name, without its version.
    nm -D --defined-only "$library" | sed -E 's/^[0-9a-f]+ [A-Za-z] //; s/@@?[A-Z_0-9.]+$//' >"$work/symbols.txt"
    c++filt <"$work/symbols.txt" >"$work/symbols-demangled.txt"
    for needed in 'zefra::api::v1beta1::Register()' 'zefra::runtime::Object::' 'typeinfo for zefra::'; do
      grep -qF "$needed" "$work/symbols-demangled.txt" || fail "libzefra.so does not export $needed"
    done
    # Each symbol is a name of zefra's (a function or object, a member, a function's static,
    # its guard, type information, a vtable or VTT, a thunk), and of no internal part.
    zefra='^_Z(N|NK|NR|NO|NKR|NKO|ZN|ZNK|GVN|GVZN|GVZNK|TIN|TSN|TVN|TTN|Th[n0-9]+_N|Tv[n0-9_]+_N|Tc[^N]*_N)5zefra'
    internal='(4json6detail|4yaml6detail|10conversion6detail|10conversion9Converter4Impl|6memory6detail|4http|4flag|3log|2io|3cmd|6engine|4util9init_logs)'
    if bad=$(grep -vE "$zefra|^ZEFRA_[0-9.]+$" "$work/symbols.txt"); then
      fail "libzefra.so exports names not zefra's: $(head -5 <<<"$bad" | c++filt)"
    fi
    if bad=$(grep -E "$zefra$internal" "$work/symbols.txt"); then
      fail "libzefra.so exports internal names: $(head -5 <<<"$bad" | c++filt)"
    fi
    echo "libzefra.so: SONAME libzefra.so.${ZEFRA_VERSION%%.*}, no run path, $(wc -l <"$work/symbols.txt") zefra names exported, none internal"
    ;;
  subdirectory)
    rm -rf "$work/subdirectory"
    cmake -S "$here/subdirectory" -B "$work/subdirectory" -G "$CMAKE_GENERATOR" \
      -DCMAKE_CXX_COMPILER="$CXX" -DZEFRA_SOURCE_DIR="$source_dir" >"$work/subdirectory.log" 2>&1 ||
      { cat "$work/subdirectory.log"; fail "configuring the consumer"; }
    tests=$(ctest --test-dir "$work/subdirectory" -N | sed -n 's/^ *Test *#[0-9]*: //p')
    [ "$tests" = consumer ] || fail "the consumer sees other tests than its own: $tests"
    # Targets that would only exist with zefra's tests, benchmarks or fuzzers.
    if grep -Eq '(_test|bench_|fuzz_)[a-z_]*:' <(cmake --build "$work/subdirectory" --target help); then
      fail "zefra's tests, benchmarks or fuzzers are among the consumer's targets"
    fi
    cmake --build "$work/subdirectory" --target consumer >"$work/subdirectory.log" 2>&1 ||
      { cat "$work/subdirectory.log"; fail "building the consumer"; }
    expect_output "$work/subdirectory/consumer" shared
    echo "add_subdirectory: zefra::zefra resolved, only the consumer's own test registered"
    ;;
  deb)
    rm -rf "$work/deb"
    # gzip rather than the packages' xz: this build's libraries carry debug information.
    (cd "$build" && cpack -G DEB -B "$work/deb" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
      >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
    arch=$(dpkg --print-architecture)
    major=${ZEFRA_VERSION%%.*}
    runtime=$work/deb/zefra_${ZEFRA_VERSION}_$arch.deb
    library=$work/deb/libzefra${major}_${ZEFRA_VERSION}_$arch.deb
    development=$work/deb/libzefra-dev_${ZEFRA_VERSION}_$arch.deb
    [ -f "$runtime" ] && [ -f "$library" ] && [ -f "$development" ] ||
      { ls "$work/deb"; fail "the package files are not named as expected"; }
    field() { dpkg-deb -f "$1" "$2"; }
    depends=$(field "$runtime" Depends)
    for needed in 'libc6 (>= ' 'libstdc++6 (>= ' 'libcurl4 (>= 7.85.0)'; do
      [[ $depends == *"$needed"* ]] || fail "zefra's Depends lacks $needed: $depends"
    done
    for needed in 'libc6 (>= ' 'libstdc++6 (>= ' 'libyaml-0-2'; do
      [[ $(field "$library" Depends) == *"$needed"* ]] ||
        fail "libzefra$major's Depends lacks $needed: $(field "$library" Depends)"
    done
    [[ $(field "$development" Depends) == "libzefra$major (= $ZEFRA_VERSION), libyaml-dev" ]] ||
      fail "libzefra-dev's Depends: $(field "$development" Depends)"
    for package in "$runtime" "$library" "$development"; do
      [ "$(field "$package" Version)" = "$ZEFRA_VERSION" ] || fail "$(basename "$package")'s Version"
    done
    # Shared-library policy: a shlibs file bound to this minor release, the ldconfig trigger,
    # and no maintainer script.
    mkdir -p "$work/deb/control" && dpkg-deb -e "$library" "$work/deb/control"
    next_minor=$(awk -F. '{print $1 "." $2 + 1}' <<<"$ZEFRA_VERSION")
    [ "$(cat "$work/deb/control/shlibs")" = "libzefra $major libzefra$major (>= $ZEFRA_VERSION), libzefra$major (<< $next_minor~)" ] ||
      fail "libzefra$major's shlibs: $(cat "$work/deb/control/shlibs")"
    [ "$(cat "$work/deb/control/triggers")" = "activate-noawait ldconfig" ] ||
      fail "libzefra$major's triggers: $(cat "$work/deb/control/triggers")"
    for script in preinst postinst prerm postrm; do
      [ ! -e "$work/deb/control/$script" ] || fail "libzefra$major has a $script script"
    done
    runtime_files=$(dpkg-deb -c "$runtime")
    library_files=$(dpkg-deb -c "$library")
    development_files=$(dpkg-deb -c "$development")
    for entry in ./usr/bin/zefra ./usr/share/man/man1/zefra.1.gz ./usr/share/doc/zefra/copyright \
      ./usr/share/doc/zefra/changelog.gz ./usr/share/doc/zefra/LICENSE; do
      grep -q " $entry$" <<<"$runtime_files" || fail "zefra lacks $entry"
    done
    for entry in "./usr/$ZEFRA_LIBDIR/libzefra.so.$ZEFRA_VERSION" \
      "./usr/$ZEFRA_LIBDIR/libzefra.so.$major -> libzefra.so.$ZEFRA_VERSION" \
      "./usr/share/doc/libzefra$major/copyright" "./usr/share/doc/libzefra$major/changelog.gz"; do
      grep -q " $entry$" <<<"$library_files" || fail "libzefra$major lacks $entry"
    done
    for entry in ./usr/include/zefra/pkg/api/v1beta1/types.h ./usr/include/zefra/version.h \
      "./usr/$ZEFRA_LIBDIR/libzefra.a" "./usr/$ZEFRA_LIBDIR/libzefra.so -> libzefra.so.$major" \
      "./usr/$ZEFRA_LIBDIR/cmake/zefra/zefraConfig.cmake" \
      "./usr/$ZEFRA_LIBDIR/cmake/zefra/zefraConfigVersion.cmake" \
      "./usr/$ZEFRA_LIBDIR/pkgconfig/zefra.pc" ./usr/share/doc/libzefra-dev/copyright \
      ./usr/share/doc/libzefra-dev/changelog.gz ./usr/share/doc/libzefra-dev/library.md \
      ./usr/share/doc/libzefra-dev/examples/CMakeLists.txt; do
      grep -q " $entry$" <<<"$development_files" || fail "libzefra-dev lacks $entry"
    done
    if grep -Eq '_test|bench_|fuzz_|libzefra_' <<<"$runtime_files$library_files$development_files"; then
      fail "a package holds a test, benchmark or fuzzing program, or a unit's library"
    fi
    # Each package's changelog describes the version it ships, and names no file of another
    # package.
    for package in "$runtime" "$library" "$development"; do
      name=$(field "$package" Package)
      changelog=$(dpkg-deb --fsys-tarfile "$package" | tar -xO "./usr/share/doc/$name/changelog.gz" | gunzip)
      [[ $(head -1 <<<"$changelog") == "zefra ($ZEFRA_VERSION) "* ]] ||
        fail "$name's changelog starts: $(head -1 <<<"$changelog")"
      if grep -q 'Unreleased\|/usr/share/doc/' <<<"$changelog"; then
        fail "$name's changelog names an unreleased version or another package's file"
      fi
    done
    # The stripped command and libraries carry no compiler version notes.
    for member in "$runtime ./usr/bin/zefra" "$library ./usr/$ZEFRA_LIBDIR/libzefra.so.$ZEFRA_VERSION" \
      "$development ./usr/$ZEFRA_LIBDIR/libzefra.a"; do
      read -r package path <<<"$member"
      dpkg-deb --fsys-tarfile "$package" | tar -xO "$path" >"$work/deb/member"
      sections=$(readelf -S -W "$work/deb/member") || fail "readelf cannot read $path"
      if grep -q ' \.comment ' <<<"$sections"; then
        fail "$path in $(basename "$package") has a .comment section"
      fi
    done
    echo "zefra Depends: $depends"
    echo "libzefra$major Depends: $(field "$library" Depends)"
    echo "libzefra-dev Depends: $(field "$development" Depends)"
    ;;
  reproducible)
    # The default, the last commit's time, is what is checked; outside a git checkout only a
    # time given in SOURCE_DATE_EPOCH can make the packages the same.
    if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
      unset SOURCE_DATE_EPOCH
    elif [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
      echo "neither a git checkout nor SOURCE_DATE_EPOCH: no time to package with"
      exit 77
    fi
    rm -rf "$work/reproducible"
    umask 022
    for run in first second; do
      # A second later and under another umask: neither may reach the packages.
      if [ "$run" = second ]; then
        sleep 1
        umask 002
      fi
      # gzip, as above: xz would take minutes over this build's libraries and their debug
      # information, and the times, modes and order of the members are the compressor's input.
      (cd "$build" && cpack -G DEB -B "$work/reproducible/$run" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
        >"$work/reproducible-$run.log" 2>&1) ||
        { cat "$work/reproducible-$run.log"; fail "cpack ($run)"; }
    done
    for package in "$work/reproducible/first"/*.deb; do
      name=$(basename "$package")
      if ! cmp "$package" "$work/reproducible/second/$name"; then
        diff <(dpkg-deb -c "$package") <(dpkg-deb -c "$work/reproducible/second/$name") >&2 || true
        fail "$name differs between two packagings of the same tree"
      fi
      echo "$(sha256sum "$package" | cut -d' ' -f1)  $name, twice"
    done
    ;;
  hardening)
    # Control-flow protection is not required: Debian's C start files carry no IBT/SHSTK note, so
    # no program linked on it shows one (zefra's own objects all do).
    hardening-check --nocfprotection "$prefix/bin/zefra" "$prefix/$ZEFRA_LIBDIR/libzefra.so.$ZEFRA_VERSION"
    ;;
  man)
    warnings=$(groff -man -ww -z "$build/doc/zefra.1" 2>&1)
    [ -z "$warnings" ] || fail "groff: $warnings"
    echo "zefra.1: no groff warnings"
    ;;
  readme)
    # The block after the marker line "consumer example: begin".
    fenced_blocks "$source_dir/README.md" "$work/readme-blocks"
    block=$(awk '$3 == "consumer" && $4 == "example:" && $5 == "begin" { print $1; exit }' \
      "$work/readme-blocks/index")
    [ -n "$block" ] || fail "README.md has no block after <!-- consumer example: begin -->"
    if ! diff -u "$here/project/main.cc" "$work/readme-blocks/$block"; then
      fail "README.md's library example differs from tests/consumer/project/main.cc"
    fi
    echo "README.md shows tests/consumer/project/main.cc verbatim"
    ;;
  changelog)
    # CHANGELOG.md, which the packages ship, opens with the release they are: its first version
    # heading names this version, and no heading leaves a release unnamed.
    heading=$(grep -m1 '^## ' "$source_dir/CHANGELOG.md") || fail "CHANGELOG.md has no release heading"
    [[ $heading == "## $ZEFRA_VERSION" || $heading == "## $ZEFRA_VERSION "* ]] ||
      fail "CHANGELOG.md opens with \"$heading\", not with version $ZEFRA_VERSION"
    if unnamed=$(grep -Ei '^#+ .*unreleased' "$source_dir/CHANGELOG.md"); then
      fail "CHANGELOG.md has a heading without a release: $unnamed"
    fi
    echo "CHANGELOG.md opens with: $heading"
    ;;
  guide)
    # Every block is marked "<!-- example: FILE -->" (a part of examples/FILE) or
    # "<!-- output: NAME -->" (a part of what example NAME prints), except shell commands.
    fenced_blocks "$source_dir/doc/library.md" "$work/guide-blocks"
    quotes=0
    while read -r block language kind name rest; do
      case $kind in
        example:) source=$source_dir/examples/$name ;;
        output:) source=$here/examples/$name.out ;;
        *)
          [ "$language" = sh ] || fail "doc/library.md: block $block ($language) has no example or output marker"
          continue
          ;;
      esac
      [ -f "$source" ] && [ -z "$rest" ] || fail "doc/library.md: block $block names no such file: $name"
      if ! is_excerpt "$work/guide-blocks/$block" "$source"; then
        cat "$work/guide-blocks/$block" >&2
        fail "doc/library.md: block $block is not a verbatim part of ${source#"$source_dir"/}"
      fi
      quotes=$((quotes + 1))
    done <"$work/guide-blocks/index"
    [ "$quotes" -gt 0 ] || fail "doc/library.md quotes nothing"
    echo "doc/library.md: $quotes quotes, each a verbatim part of an example or of its output"
    ;;
  examples-cmake)
    for linked in shared static; do
      dir=$work/examples-cmake-$linked
      static=OFF
      [ "$linked" = shared ] || static=ON
      rm -rf "$dir"
      cmake -S "$prefix/share/doc/libzefra-dev/examples" -B "$dir" -G "$CMAKE_GENERATOR" \
        -DCMAKE_CXX_COMPILER="$CXX" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" -DEXAMPLES_STATIC=$static \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON \
        >"$dir.log" 2>&1 || { cat "$dir.log"; fail "configuring the examples ($linked)"; }
      cmake --build "$dir" >"$dir.log" 2>&1 || { cat "$dir.log"; fail "building the examples ($linked)"; }
      expect_example_outputs "$dir" $linked
    done
    ;;
  examples-pkg-config)
    # A copy, as a user would take one: the installed folder is not theirs to build in. The
    # archive is linked as the guide says, with the Makefile's flags given on make's command line.
    export PKG_CONFIG_PATH=$prefix/$ZEFRA_LIBDIR/pkgconfig
    # shellcheck disable=SC2016 # as the guide writes them, expanded here
    static_text='$(pkg-config --cflags --libs-only-L zefra) -l:libzefra.a $(pkg-config --libs yaml-0.1)'
    grep -qxF "make -C examples ZEFRA_FLAGS=\"$static_text\"" "$source_dir/doc/library.md" ||
      fail "doc/library.md does not show the static make line with: $static_text"
    static_flags=$(eval "echo $static_text")
    for linked in shared static; do
      dir=$work/examples-make-$linked
      rm -rf "$dir"
      cp -R "$prefix/share/doc/libzefra-dev/examples" "$dir"
      flags=()
      [ "$linked" = shared ] || flags=(ZEFRA_FLAGS="$static_flags")
      make -C "$dir" CXX="$CXX" CXXFLAGS="-O2 -Wall -Wextra -Werror" "${flags[@]}" \
        >"$dir.log" 2>&1 || { cat "$dir.log"; fail "building the examples with make ($linked)"; }
      expect_example_outputs "$dir" $linked
    done
    ;;
  headers)
    # Each header is included alone by an otherwise empty source file. The record expansion
    # files (no "#pragma once") are included inside a namespace with their macros set, never
    # alone; .def and .inc files are their data.
    compilers=("$CXX")
    if command -v clang++ >/dev/null; then
      compilers+=(clang++)
    else
      echo "SKIPPED clang: clang++ is not installed"
    fi
    mapfile -t headers < <(cd "$prefix/include" && find zefra -name '*.h' | LC_ALL=C sort)
    [ "${#headers[@]}" -gt 0 ] || fail "no headers installed under $prefix/include"
    # The installed headers are the API: none lies in a unit's internal/ folder, and none
    # includes a header of zefra's that is not installed with it (a unit's internal one, or one
    # of the command's own).
    if (cd "$prefix/include" && find zefra -path '*/internal/*' | grep .); then
      fail "an internal header is installed"
    fi
    while IFS= read -r include; do
      header=${include%%:*}
      included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${include#*:}")
      [ -f "$prefix/include/$included" ] || fail "$header includes $included, which is not installed"
    done < <(cd "$prefix/include" && grep -rE '^#include "zefra/' zefra)
    checked=0
    for header in "${headers[@]}"; do
      grep -q '^#pragma once' "$prefix/include/$header" || continue
      for compiler in "${compilers[@]}"; do
        echo "#include \"$header\"" |
          "$compiler" -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only \
            -I"$prefix/include" -x c++ - ||
          fail "$header does not compile on its own with $compiler"
      done
      checked=$((checked + 1))
    done
    echo "$checked headers compile on their own with: ${compilers[*]}"
    ;;
  *)
    echo "usage: $0 install|cmake-config|pkg-config|pkg-config-line|version|symbols|subdirectory|deb|reproducible|hardening|man|readme|changelog|guide|examples-cmake|examples-pkg-config|headers" >&2
    exit 2
    ;;
esac
