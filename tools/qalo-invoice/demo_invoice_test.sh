#!/usr/bin/env bash
# The demo's invoice, read back from its PDF, carries what a UK VAT invoice
# must and what the client needs to pay it. Usage: demo_invoice_test.sh
# TOOL DEMO-SCRIPT.
set -euo pipefail
tool=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

issued=$(bash "$script" "$tool" "$work/home")
number=${issued%%$'\t'*}
pdf=${issued#*$'\t'}
text=$(pdftotext -layout "$pdf" -)
status=0
for wanted in "Fenwick & Hale" "Unit 4, Canal Wharf" "LS11 5QR" "VAT No. GB123456789" "VAT (20%)" \
  "£ 246.91" "£ 1481.47" "Sort code: 20-00-00 · Account number: 55779911" \
  "Payment reference: $number" "Payment due by 2027-01-17, by bank transfer" "Smith & Sons"; do
  if [[ $text != *"$wanted"* ]]; then
    echo "the demo's PDF lacks '$wanted'" >&2
    status=1
  fi
done
if [[ $number != 16671 ]]; then
  echo "the demo's invoice is $number, not 16671" >&2
  status=1
fi
exit $status
