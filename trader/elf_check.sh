#!/usr/bin/env bash
# Checks the plug-in files as the wallet receives them.
# Usage: elf_check.sh arm|native READELF NM LIBFAN2FAN LIBGAMES
set -uo pipefail

kind=$1 readelf=$2 nm=$3 fan2fan=$4 games=$5
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

case $kind in
  arm) class=ELF32 machine=ARM float="hard-float ABI" ;;
  native) class=ELF64 machine="Advanced Micro Devices X86-64" float="" ;;
  *) echo "unknown kind $kind" >&2; exit 2 ;;
esac

# Symbols that the linker defines in every shared object.
toolchain='^(_init|_fini|_edata|_end|__bss_start|__bss_start__|__bss_end__|_bss_end__|__end__)$'

# Defined dynamic symbols of $1, demangled, one a line, sorted.
exported() {
  "$nm" -D --defined-only --format=posix -C "$1" | sed -E 's/ [A-Za-z] [0-9a-f]+( [0-9a-f]+)?$//' |
    grep -Ev "$toolchain" | LC_ALL=C sort -u
}

check_file() {
  local file=$1 header dynamic runpath
  header=$("$readelf" -h "$file") || { fail "$file: not an ELF file"; return; }
  grep -Eq "^ *Class: +$class\$" <<<"$header" || fail "$file: class is not $class"
  grep -Eq "^ *Machine: +$machine\$" <<<"$header" || fail "$file: machine is not $machine"
  if [[ -n $float ]]; then
    grep -E '^ *Flags:' <<<"$header" | grep -qF "$float" || fail "$file: flags lack $float"
  fi
  dynamic=$("$readelf" -d "$file")
  grep -Eq '\(NEEDED\) +Shared library: \[liborvanewallet\.so\]$' <<<"$dynamic" ||
    fail "$file: liborvanewallet.so is not NEEDED"
  runpath=$(grep -E '\((RUNPATH|RPATH)\)' <<<"$dynamic" | sed -E 's/.*: \[(.*)\]$/\1/')
  [[ $runpath == '$ORIGIN' ]] || fail "$file: run path is '${runpath//$'\n'/ | }', not \$ORIGIN"
}

check_file "$fan2fan"
check_file "$games"

fan2fan_exports=$(exported "$fan2fan")
[[ $fan2fan_exports == $'qalowallet_business_create\nqalowallet_business_destroy' ]] ||
  fail "libfan2fan.so exports more or less than the two entry points:"$'\n'"$fan2fan_exports"

games_exports=$(exported "$games")
grep -q qalowallet_business <<<"$games_exports" && fail "libgames.so exports an entry point"
for wanted in \
  'vtable for qalo::trader::r2r::games::business_t' \
  'typeinfo for qalo::trader::r2r::games::business_t' \
  'qalo::trader::r2r::games::business_t::business_t()' \
  'qalo::trader::r2r::games::business_t::~business_t()' \
  'vtable for qalo::trader::r2r::games::protocol' \
  'typeinfo for qalo::trader::r2r::games::protocol' \
  'qalo::trader::r2r::games::protocol::protocol(qalo::trader::r2r::games::business_t&)' \
  'qalo::trader::r2r::games::protocol::~protocol()' \
  'qalo::trader::r2r::games::protocol::name'; do
  grep -qxF "$wanted" <<<"$games_exports" || fail "libgames.so does not export $wanted"
done
strays=$(grep -v 'qalo::trader::r2r::games::' <<<"$games_exports")
[[ -z $strays ]] || fail "libgames.so exports more than its classes:"$'\n'"$strays"

((status == 0)) && echo "plug-in files: $kind ELF, NEEDED liborvanewallet.so, run path \$ORIGIN, exports as expected"
exit $status
