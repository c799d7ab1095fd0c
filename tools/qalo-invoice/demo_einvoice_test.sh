#!/usr/bin/env bash
# The demo's e-invoice, and the one taken back out of its PDF, pass the
# EN 16931 validation artifacts. Usage: demo_einvoice_test.sh TOOL
# DEMO-SCRIPT ARTIFACTS-DIR. Exits 77 (skipped) when ARTIFACTS-DIR, or
# QALO_EN16931_DIR when set, is absent.
set -euo pipefail
tool=$1
script=$2
artifacts=${QALO_EN16931_DIR:-$3}
if [[ ! -d $artifacts ]]; then
  echo "no EN 16931 validation artifacts at $artifacts (set QALO_EN16931_DIR)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

issued=$(bash "$script" "$tool" "$work/home")
pdf=${issued#*$'\t'}
xml=${pdf%.pdf}.xml
pdfdetach -savefile factur-x.xml -o "$work/extracted.xml" "$pdf"
cmp "$xml" "$work/extracted.xml"
out=$("$artifacts/validate" "$xml" "$work/extracted.xml")
echo "$out"
[[ $(tail -n 1 <<<"$out") == "2 valid, 0 invalid" ]]
