#!/usr/bin/env bash
# Runs the host (through the emulator, if one is given) and compares its
# output, standard error included, byte for byte with the expected run.
# Usage: run_host.sh EXPECTED [EMULATOR...] HOST PLUGIN HOME
set -uo pipefail
expected=$1
shift
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$@" >"$actual" 2>&1
status=$?
if ! cmp -s "$expected" "$actual"; then
  diff -u "$expected" "$actual"
  echo "host output differs from $expected" >&2
  exit 1
fi
exit $status
