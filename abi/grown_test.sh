#!/usr/bin/env bash
# The check must let a compatible change through, and show it: the invoice
# library with a member appended to its record.
# Usage: grown_test.sh CHECK_SCRIPT BASELINE GROWN_LIBRARY
set -uo pipefail

check=$1 baseline=$2 grown=$3
output=$(bash "$check" "$baseline" "$grown" 2>&1)
status=$?
printf '%s\n' "$output"

ok=1
((status == 0)) || { echo "FAIL: the check rejected an appended member" >&2; ok=0; }
# The offset depends on what the record holds by then; the member's report
# line and the verdict do not.
grep -qE "^ +'std::string added_later', at offset [0-9]+ \(in bits\)" <<<"$output" ||
  { echo "FAIL: the report does not show the appended member" >&2; ok=0; }
verdict="$(basename "$grown"): compatible changes against $(basename "$baseline") (above)"
grep -qxF -- "$verdict" <<<"$output" || { echo "FAIL: the output lacks: $verdict" >&2; ok=0; }
((ok)) && echo "an appended member is reported and accepted"
((ok)) && exit 0 || exit 1
