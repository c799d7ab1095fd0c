#!/usr/bin/env bash
# Compares a built shared library with its committed ABI baseline and prints
# the report. Fails on an incompatible change (a removed symbol, a changed
# virtual offset, a changed layout, a changed SONAME) or when the comparison
# cannot be made; compatible changes such as additions are printed only.
# Usage: check.sh BASELINE.abi LIBRARY
set -uo pipefail

baseline=$1 library=$2
report=$(abidiff --suppressions "$(dirname "$0")/std.suppr" "$baseline" "$library")
status=$?
printf '%s\n' "$report"

# abidiff's exit status is a bit set: 1 error, 2 usage error, 4 a change,
# 8 an incompatible change.
if ((status & 3)); then
  echo "FAIL: abidiff could not compare $(basename "$library") with $(basename "$baseline") (status $status)" >&2
  exit 1
fi
if ((status & 8)); then
  echo "FAIL: $(basename "$library") breaks the ABI of $(basename "$baseline");" \
    "if the change is intended, update the baseline (abi/update.sh) in the same commit and say why" >&2
  exit 1
fi
if ((status & 4)); then
  echo "$(basename "$library"): compatible changes against $(basename "$baseline") (above)"
else
  echo "$(basename "$library"): same ABI as $(basename "$baseline")"
fi
exit 0
