#!/usr/bin/env bash
# The demo's month of invoicing: what each invoice's state is, what each
# client owes by days past due, and the credit note as its PDF reads.
# Usage: demo_accounts_test.sh TOOL DEMO-INVOICE-SCRIPT DEMO-ACCOUNTS-SCRIPT.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QALO_INVOICE_TODAY=2026-12-20
status=0
expect() {
  if [[ $2 != "$3" ]]; then
    echo "$1: expected" >&2
    printf '%s\n' "$3" >&2
    echo "got" >&2
    printf '%s\n' "$2" >&2
    status=1
  fi
}

issued=$(bash "$2" "$tool" "$work/home")
credited=$(bash "$3" "$tool" "$work/home" "${issued%%$'\t'*}")
expect "the credit note's number" "${credited%%$'\t'*}" 16674
expect "the states" "$("$tool" list --home "$work/home" --format tsv | awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next } { print $col["number"], $col["owed"], $col["state"] }')" \
"16671 1868.80 open
16672 456.00 overdue
16673 0.00 paid
16674  credit note"
expect "owed" "$("$tool" owed --home "$work/home")" \
"client               not_due  1-30   31-60  61-90  over_90    total
Brook Street Bakery     0.00  0.00  456.00   0.00     0.00   456.00
Smith & Sons         1868.80  0.00    0.00   0.00     0.00  1868.80
total                1868.80  0.00  456.00   0.00     0.00  2324.80"
text=$(pdftotext -layout "${credited#*$'\t'}" -)
# The details block wraps the credited invoice and the reason.
for wanted in "CREDIT NOTE" "Credit note number           16674" "Credits invoice 16671 of" "2026-12-18: Skip hire not" \
  "Skip hire for the offcuts" "Nothing to pay: set against invoice 16671" \
  "£145.00" "£174.00"; do
  if [[ $text != *"$wanted"* ]]; then
    echo "the credit note's PDF lacks '$wanted'" >&2
    status=1
  fi
done
if [[ $text == *"-£"* || $text == *"£-"* ]]; then
  echo "the credit note's PDF shows a negative amount" >&2
  status=1
fi
"$tool" check --home "$work/home" >/dev/null || { echo "check finds the demo home inconsistent" >&2; status=1; }
exit "$status"
