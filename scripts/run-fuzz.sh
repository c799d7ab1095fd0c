#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build tree for a bounded time, each on a
# scratch copy of its seed corpus, so the repository is never written.
# Prints one line per target; exits non-zero if any target crashed, leaked,
# hit a sanitizer report or timed out.
#
#   bash scripts/run-fuzz.sh BUILD_DIR
#
# FUZZ_SECONDS (default 50) bounds each target's time, FUZZ_RUNS (default
# 5000000) its number of inputs, whichever comes first.
set -uo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build_dir=$1
repo=$(cd "$(dirname "$0")/.." && pwd)
manifest="$build_dir/fuzz-targets.txt"
if [[ ! -s $manifest ]]; then
  echo "no fuzz targets listed in $manifest (configure with the fuzz preset)" >&2
  exit 2
fi

seconds=${FUZZ_SECONDS:-50}
runs=${FUZZ_RUNS:-5000000}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qalo-fuzz.XXXXXX")

# Leaks count as failures; any sanitizer report stops the run at once.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

passed_targets=0
failed_targets=0
while IFS=$'\t' read -r name binary; do
  [[ -n $name ]] || continue
  seeds="$repo/fuzz/corpus/$name"
  work="$scratch/$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  if [[ ! -d $seeds ]]; then
    echo "fuzz $name: FAILED, no seed corpus at fuzz/corpus/$name"
    failed_targets=$((failed_targets + 1))
    continue
  fi
  cp -R "$seeds/." "$work/corpus/"

  start=$SECONDS
  "$binary" -max_total_time="$seconds" -runs="$runs" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1
  status=$?
  took=$((SECONDS - start))

  # libFuzzer exits non-zero on every finding; the grep also catches a report
  # that a sanitizer printed without stopping the process.
  if [[ $status -ne 0 ]] || grep -qE 'ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:' "$work/log"; then
    echo "fuzz $name: FAILED (exit $status after ${took}s); log and inputs kept in $work"
    grep -E 'ERROR:|runtime error:|SUMMARY:|Test unit written' "$work/log" | head -n 20 | sed 's/^/    /'
    failed_targets=$((failed_targets + 1))
    continue
  fi
  done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  units=$(find "$work/corpus" -type f | wc -l)
  echo "fuzz $name: ok, ${done_runs:-?} inputs in ${took}s, corpus of ${units}"
  passed_targets=$((passed_targets + 1))
  rm -rf "$work"
done <"$manifest"

echo "fuzz: ${passed_targets} passed, ${failed_targets} failed"
if [[ $failed_targets -ne 0 ]]; then
  exit 1
fi
rm -rf "$scratch"
