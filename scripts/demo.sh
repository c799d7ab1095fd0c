#!/usr/bin/env bash
# The README's main job: builds the command-line tool, sets up a fresh demo
# invoice home under build/, issues a sample invoice and prints the path of
# its PDF on the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

mkdir -p build
log=build/demo-build.log
echo "== building qalo-invoice (log: $log)"
if ! { cmake --preset native && cmake --build --preset native --target qalo-invoice; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "demo: the build failed; the whole log is in $log" >&2
  exit 1
fi
tool=build/native/tools/qalo-invoice/qalo-invoice

home=build/demo-home
rm -rf "$home"
echo "== demo home: $home"
"$tool" init "$home" >/dev/null

# The ampersand must survive into the SVG and the PDF.
issued=$("$tool" issue --home "$home" --tag demo \
  --issue-date 2026-12-18 --due-date 2027-01-17 \
  --client-ref "Smith & Sons" \
  --addr "12 Market Street" --addr "Leeds LS1 4AB" --addr "United Kingdom" \
  --concept "Boiler service and repair" --subtotal 1234.56 --vat 246.91)
number=${issued%%$'\t'*}
pdf=${issued#*$'\t'}
if [[ ! -s $pdf ]]; then
  echo "demo: no PDF at $pdf" >&2
  exit 1
fi
echo "== the home checked: counter, ledger and outbox agree"
"$tool" check --home "$home"
echo "== invoice $number issued for Smith & Sons; its PDF:"
realpath "$pdf"
