#!/usr/bin/env bash
# The README's picture of the demo's invoice can be remade: the script
# makes a PNG of one A4 page at 90 dpi (745 by 1053 pixels). Usage:
# sample_invoice_png_test.sh TOOL SCRIPT.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QALO_INVOICE_TOOL=$1 bash "$2" "$work/sample.png" >/dev/null
# The signature, then the header chunk's width and height (big-endian).
read -r -d '' -a bytes < <(od -An -tu1 -N24 -v "$work/sample.png") || true
signature="${bytes[*]:0:8}"
width=$(( (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19] ))
height=$(( (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23] ))
if [[ $signature != "137 80 78 71 13 10 26 10" || $width != 745 || $height != 1053 ]]; then
  echo "not a PNG of 745 x 1053: signature $signature, $width x $height" >&2
  exit 1
fi
