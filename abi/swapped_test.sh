#!/usr/bin/env bash
# The check must catch what compiles but breaks every host: a stand-in
# wallet library whose trader_protocol has rolestr and peer_rolestr swapped.
# Usage: swapped_test.sh CHECK_SCRIPT BASELINE SWAPPED_LIBRARY
set -uo pipefail

check=$1 baseline=$2 swapped=$3
output=$(bash "$check" "$baseline" "$swapped" 2>&1)
status=$?
printf '%s\n' "$output"

status_ok=1
((status != 0)) || { echo "FAIL: the check accepted the swapped library" >&2; status_ok=0; }
for line in \
  "            the vtable offset of method virtual const char* qalo::wallet::trader::trader_protocol::rolestr() const changed from 6 to 7" \
  "            the vtable offset of method virtual const char* qalo::wallet::trader::trader_protocol::peer_rolestr() const changed from 7 to 6"; do
  grep -qxF -- "$line" <<<"$output" || { echo "FAIL: the report lacks: $line" >&2; status_ok=0; }
done
# The swap alone must be the reason: same SONAME, nothing removed.
grep -qF "SONAME changed" <<<"$output" && { echo "FAIL: the swapped library has another SONAME" >&2; status_ok=0; }
grep -qE "^Functions changes summary: 0 Removed, " <<<"$output" ||
  { echo "FAIL: the report does not say that no function was removed" >&2; status_ok=0; }
((status_ok)) && echo "the swapped pair of virtual operations is reported as an incompatible change"
((status_ok)) && exit 0 || exit 1
