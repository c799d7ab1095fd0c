#!/usr/bin/env bash
# Builds the optimised benchmark tree, runs every benchmark and prints the
# table of ratios. This is the README's benchmark command.
#
# Each binary compares two things in one run; repetitions are interleaved at
# random so that a burst of load on a shared machine hits both sides, and the
# ratios use the median of the repetitions.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake --preset bench
cmake --build --preset bench

bin=build/bench/bench
results=build/bench/results
mkdir -p "${results}"
rm -f "${results}"/*.json

run() {
  local name=$1
  shift
  echo "== ${name}"
  "${bin}/${name}_bench" \
    --benchmark_repetitions="${QALO_BENCH_REPETITIONS:-9}" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=console \
    --benchmark_out="${results}/${name}.json" \
    --benchmark_out_format=json \
    "$@"
}

run b58 --benchmark_min_time=0.05
run replace --benchmark_min_time=0.2
run svg
run stream
# Fixed small iteration counts (each conversion takes about a tenth of a
# second), and more repetitions, since a 5% margin is finer than the others.
run pdf --benchmark_repetitions="${QALO_BENCH_PDF_REPETITIONS:-15}"
# An invoice of 120 lines against one of one line, each a few conversions.
run pages --benchmark_repetitions="${QALO_BENCH_PAGES_REPETITIONS:-9}"
# One batch of 200 PDF invoices per repetition, each from a fresh home; a
# batch one at a time takes about fifteen seconds. Then 10,000 SVG
# invoices one at a time and on all cores, and the tool's peak memory for
# 1,000 and 100,000 SVG lines (the largest takes a minute or so).
run batch --benchmark_repetitions="${QALO_BENCH_BATCH_REPETITIONS:-3}"
# check of a 20,000-invoice home with PDFs, made once per run from a batch
# of 40 copied under the other numbers; each check takes a few seconds.
run check --benchmark_repetitions="${QALO_BENCH_CHECK_REPETITIONS:-9}"

echo
echo "== ratios (median of repetitions; JSON in ${results})"
awk -f bench/ratios.awk "${results}"/*.json
