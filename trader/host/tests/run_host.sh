#!/usr/bin/env bash
# Runs the host (through the emulator, if one is given) and compares its
# output, standard error included, with the expected run.
# Usage: run_host.sh EXPECTED [EMULATOR...] HOST PLUGIN HOME
set -uo pipefail
expected=$1
shift
actual=$("$@" 2>&1)
status=$?
if ! diff -u "$expected" <(printf '%s\n' "$actual"); then
  echo "host output differs from $expected" >&2
  exit 1
fi
exit $status
