#!/usr/bin/env bash
# The demo's invoice, read back from its PDF, carries what a UK VAT invoice
# must and what the client needs to pay it: its lines with their nets, the
# VAT per rate, the totals, on one page. Usage: demo_invoice_test.sh TOOL
# DEMO-SCRIPT.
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
# Texts the page holds, and lines of it that must read as given (columns
# apart by blanks, as -layout keeps them).
for wanted in "Fenwick & Hale" "Unit 4, Canal Wharf" "LS11 5QR" "VAT No. GB123456789" \
  "Smith & Sons" "12 Market Street" "Leeds LS1 4AB" "Tax point: 2026-12-11" "Thank you for your custom." \
  "Sort code: 20-00-00 · Account number: 55779911" "Payment reference: $number" \
  "Payment due by 2027-01-17, by bank transfer" "PAYMENT DETAILS"; do
  if [[ $text != *"$wanted"* ]]; then
    echo "the demo's PDF lacks '$wanted'" >&2
    status=1
  fi
done
while IFS= read -r line; do
  if ! grep -Eq -- "$line" <<<"$text"; then
    echo "the demo's PDF has no line matching '$line'" >&2
    status=1
  fi
done <<'LINES'
Labour: shop counter and shelving, +3 days +£240\.00 +20% +£720\.00$
Labour: joiner's mate +16 hours +£22\.50 +20% +£360\.00$
Oak-faced plywood, 18 mm, 2440 x +4 pieces +£68\.40 +20% +£273\.60$
Oak lipping +22 metres +£3\.85 +20% +£84\.70$
Soft-close drawer runners +6 pairs +£14\.20 +20% +£76\.68$
Fixings, glue and finishing oil +1 lump sum +£38\.60 +20% +£38\.60$
Skip hire for the offcuts +1 piece +£145\.00 +20% +£145\.00$
Printed care guide for oiled oak +1 piece +£4\.50 +0% +£4\.50$
20% +£1,698\.58 +£339\.72$
zero-rated +£4\.50 +£0\.00$
Total excluding VAT +£1,703\.08$
VAT +£339\.72$
Total including VAT +£2,042\.80$
LINES
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
if [[ $pages != 1 ]]; then
  echo "the demo's invoice is on $pages pages, not one" >&2
  status=1
fi
if [[ $number != 16671 ]]; then
  echo "the demo's invoice is $number, not 16671" >&2
  status=1
fi
exit $status
