#!/usr/bin/env bash
# Makes the README's picture of the demo's invoice: issues it in a
# temporary home with the built tool and renders its PDF's page to PNG at
# 90 dpi. Usage: sample-invoice-png.sh [OUT [ISSUE-OPTION...]]; OUT is
# docs/sample-invoice.png by default, the options go to the issue. The tool
# is QALO_INVOICE_TOOL, or the native tree's (build it first).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/sample-invoice.png}
tool=${QALO_INVOICE_TOOL:-$root/build/native/tools/qalo-invoice/qalo-invoice}
if [[ ! -x $tool ]]; then
  echo "sample-invoice-png: no tool at $tool (cmake --build --preset native --target qalo-invoice)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
issued=$(bash "$root/scripts/demo-invoice.sh" "$tool" "$work/home" "${@:2}")
pdf=${issued#*$'\t'}
pdftoppm -png -r 90 -singlefile "$pdf" "$work/page"
mv "$work/page.png" "$out"
echo "$out"
