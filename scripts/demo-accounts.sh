#!/usr/bin/env bash
# Adds to the demo home what a month of invoicing brings: an invoice of
# October still unpaid (overdue by now), one of November paid in two
# parts, and a credit note for the skip hire of the demo's invoice, which
# was not needed after all. Usage: demo-accounts.sh TOOL HOME NUMBER, NUMBER
# being the demo's invoice. Prints the credit note's NUMBER<TAB>PDF-PATH.
set -euo pipefail
tool=$1
home=$2
invoice=$3

issued() { cut -f1 <<<"$1"; }

october=$("$tool" issue --home "$home" --tag demo \
  --issue-date 2026-10-01 --due-date 2026-10-31 \
  --client-ref "Brook Street Bakery" --addr "3 Brook Street" --town Leeds --postcode "LS2 7EE" \
  --item "Shelving for the shop front, fitted" --qty 1 --unit H87 --price 380.00 --vat-rate 20)
november=$("$tool" issue --home "$home" --tag demo \
  --issue-date 2026-11-02 --due-date 2026-12-02 \
  --client-ref "Smith & Sons" --addr "12 Market Street" --town Leeds --postcode "LS1 4AB" \
  --item "Labour: back door rehung" --qty 2 --unit HUR --price 45.00 --vat-rate 20)
"$tool" paid "$(issued "$november")" --home "$home" --date 2026-11-20 --amount 50 --ref "BACS 1120" >/dev/null
"$tool" paid "$(issued "$november")" --home "$home" --date 2026-12-01 --ref "BACS 1201" >/dev/null
: "$october"
"$tool" credit "$invoice" --home "$home" --reason "Skip hire not needed" \
  --item "Skip hire for the offcuts" --qty 1 --unit H87 --price 145.00 --vat-rate 20
