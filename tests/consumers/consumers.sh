#!/usr/bin/env bash
# Builds small projects against an installed tree, as a C++ user would, and
# checks what they print byte for byte.
# Usage: consumers.sh install BUILD_TREE PREFIX
#        consumers.sh layout PREFIX READELF
#        consumers.sh cmake|games|pkg-config PREFIX WORK_DIR CXX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# same EXPECTED_FILE ACTUAL_TEXT: the text must equal the file exactly.
same() {
  local expected=$1 actual=$2
  if [[ $actual != "$(cat "$expected")" ]]; then
    diff -u "$expected" <(printf '%s\n' "$actual") >&2 || true
    fail "output differs from $(basename "$expected")"
  fi
}

# configure SOURCE BUILD PREFIX CXX: a consumer project found through
# find_package with the prefix alone.
configure_and_build() {
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_PREFIX_PATH="$3" -DCMAKE_CXX_COMPILER="$4" >"$2.log" 2>&1 ||
    { cat "$2.log" >&2; fail "configuring $(basename "$1") failed"; }
  cmake --build "$2" >>"$2.log" 2>&1 || { cat "$2.log" >&2; fail "building $(basename "$1") failed"; }
}

mode=$1
case $mode in
  install)
    tree=$2 prefix=$3
    rm -rf "$prefix"
    cmake --install "$tree" --prefix "$prefix" >/dev/null
    ;;
  layout)
    # Versioned libraries with the usual links; the wallet's fixed names
    # stay as they are.
    prefix=$2 readelf=$3 lib=$2/lib
    for name in invoice orvanegov; do
      [[ $(readlink "$lib/lib$name.so") == "lib$name.so.1" ]] || fail "lib$name.so is not a link to lib$name.so.1"
      [[ $(readlink "$lib/lib$name.so.1") == "lib$name.so.1.0.0" ]] || fail "lib$name.so.1 is not a link to lib$name.so.1.0.0"
      [[ -f $lib/lib$name.so.1.0.0 && ! -L $lib/lib$name.so.1.0.0 ]] || fail "lib$name.so.1.0.0 is not a file"
      soname=$("$readelf" -d "$lib/lib$name.so.1.0.0" | sed -nE 's/.*\(SONAME\) +Library soname: \[(.*)\]$/\1/p')
      [[ $soname == "lib$name.so.1" ]] || fail "lib$name.so.1.0.0 has SONAME '$soname'"
    done
    for name in orvanewallet fan2fan games; do
      [[ -f $lib/lib$name.so && ! -L $lib/lib$name.so ]] || fail "lib$name.so is not a plain file"
      compgen -G "$lib/lib$name.so.*" >/dev/null && fail "lib$name.so has versioned names beside it"
    done
    for name in fan2fan games; do
      "$readelf" -d "$lib/lib$name.so" | grep -Eq '\(NEEDED\) +Shared library: \[liborvanewallet\.so\]$' ||
        fail "lib$name.so does not NEED liborvanewallet.so"
    done
    for file in include/qalo/invoice/invoice.h include/qalo/trader/games/business.h \
      include/qalo/trader/games/protocol.h include/qalo/trader/common/export.h \
      lib/pkgconfig/qalo-invoice.pc lib/pkgconfig/qalo-orvanegov.pc lib/pkgconfig/qalo-orvanewallet.pc \
      lib/cmake/qalo/qaloConfig.cmake share/doc/qalo-invoice/seller-profile.md share/doc/qalo-invoice/README.md \
      share/doc/qalo-invoice/examples/joiner-week.json; do
      [[ -f $prefix/$file ]] || fail "$file is not installed"
    done
    echo "installed libraries, headers and package files are in place"
    ;;
  cmake)
    prefix=$2 work=$3 cxx=$4
    rm -rf "$work" && mkdir -p "$work"
    configure_and_build "$here/cmake" "$work/build" "$prefix" "$cxx"
    b=$work/build
    same "$here/record.expected" "$("$b/record_cxx20" write | "$b/record_cxx17" read)"
    same "$here/record.expected" "$("$b/record_cxx17" write | "$b/record_cxx20" read)"
    [[ $("$b/record_cxx17" write) == "$("$b/record_cxx20" write)" ]] ||
      fail "C++17 and C++20 callers write different text forms"
    echo "C++17 and C++20 callers exchange a record through the text form"
    ;;
  games)
    prefix=$2 work=$3 cxx=$4
    rm -rf "$work" && mkdir -p "$work"
    configure_and_build "$here/games" "$work/build" "$prefix" "$cxx"
    same "$here/games/expected" "$("$work/build/games_business")"
    echo "a games business builds and runs from the installed tree"
    ;;
  pkg-config)
    prefix=$2 work=$3 cxx=$4
    rm -rf "$work" && mkdir -p "$work"
    export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
    unset PKG_CONFIG_LIBDIR
    for pc in qalo-invoice qalo-orvanegov qalo-orvanewallet; do
      pkg-config --exists "$pc" || fail "pkg-config does not know $pc"
    done
    read -ra libs <<<"$(pkg-config --libs-only-l qalo-orvanewallet)"
    [[ ${libs[*]} == "-lorvanewallet -lorvanegov" ]] || fail "qalo-orvanewallet libraries: '${libs[*]}'"
    read -ra flags <<<"$(pkg-config --cflags --libs qalo-invoice)"
    "$cxx" -std=c++17 -DQALO_CONSUMER_CXX=17 -Wall -Wextra -Werror "$here/record.cpp" "${flags[@]}" \
      -Wl,-rpath,"$prefix/lib" -o "$work/record" || fail "building with pkg-config's flags failed"
    same "$here/record.expected" "$("$work/record" write | "$work/record" read)"
    # Without a run path the loader finds the prefix's libraries only when
    # told where they are.
    "$cxx" -std=c++17 -DQALO_CONSUMER_CXX=17 "$here/record.cpp" "${flags[@]}" -o "$work/record-plain" || fail "building without a run path failed"
    env -u LD_LIBRARY_PATH "$work/record-plain" write >/dev/null 2>&1 && fail "found libinvoice.so.1 without being told where"
    same "$here/record.expected" "$(LD_LIBRARY_PATH=$prefix/lib "$work/record-plain" write |
      LD_LIBRARY_PATH=$prefix/lib "$work/record-plain" read)"
    echo "a caller builds with pkg-config --cflags --libs qalo-invoice"
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
