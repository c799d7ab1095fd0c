#!/usr/bin/env bash
# Runs the tests labelled "clock" (those that run the tool on the machine's
# clock) again with the clock moved: about 400 days ahead, to the last
# seconds of a 29 February some years ahead, and across the end of 32-bit
# time. Every other test fixes its own today, so it needs no such run.
#   moved-clock.sh BUILD-DIR
set -euo pipefail
build=${1:?usage: moved-clock.sh BUILD-DIR}

year=$(($(date +%Y) + 2))
until date -d "${year}-02-29" >/dev/null 2>&1; do year=$((year + 1)); done

for moved in "+400 days" "${year}-02-29 23:59:50 UTC" "2038-01-19 03:14:00 UTC"; do
  echo "== the clock moved to ${moved}: the tests of the machine's clock"
  # As an offset in seconds, the moved clock runs on and is the same
  # instant in every time zone (a start time would be read as each
  # process's local time).
  offset=$(($(date -u -d "${moved}" +%s) - $(date -u +%s)))
  faketime -f "+${offset}" ctest --test-dir "${build}" --output-on-failure -L '^clock$'
done
