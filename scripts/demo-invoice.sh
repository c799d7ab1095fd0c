#!/usr/bin/env bash
# Sets up a fresh invoice home with a sample seller profile and issues the
# demo's sample invoice from it: a joiner's week for a shop, lines at the
# standard rate and a zero-rated one. Usage: demo-invoice.sh TOOL HOME
# [ISSUE-OPTION...]; the options are added to the issue (`--einvoice none`).
# Prints the tool's NUMBER<TAB>PDF-PATH line; the home must not exist yet.
set -euo pipefail
tool=$1
home=$2

"$tool" init "$home" \
  --trading-name "Fenwick & Hale" --legal-name "Fenwick & Hale Joinery Ltd" \
  --address-line1 "Unit 4, Canal Wharf" --address-line2 "Leeds" --postcode "LS11 5QR" \
  --vat-number "GB 123 4567 89" --company-number 09876543 \
  --email accounts@fenwickhale.co.uk --phone "0113 496 0000" \
  --account-name "Fenwick & Hale Joinery Ltd" --bank-name "Northern Bank" \
  --sort-code 20-00-00 --account-number 55779911 >/dev/null
# Payment terms are changed as a user would, after init.
"$tool" profile --home "$home" set payment_terms "Payment due by <due date>, by bank transfer"

# The ampersand must survive into the SVG and the PDF.
"$tool" issue --home "$home" --tag demo \
  --issue-date 2026-12-18 --due-date 2027-01-17 --tax-point 2026-12-11 \
  --client-ref "Smith & Sons" --addr "12 Market Street" --town Leeds --postcode "LS1 4AB" \
  --order-ref "Shop counter refit" --note "Thank you for your custom." \
  --item "Labour: shop counter and shelving, fitted" --qty 3 --unit DAY --price 240.00 --vat-rate 20 \
  --item "Labour: joiner's mate" --qty 16 --unit HUR --price 22.50 --vat-rate 20 \
  --item "Oak-faced plywood, 18 mm, 2440 x 1220 mm sheets" --qty 4 --unit H87 --price 68.40 --vat-rate 20 \
  --item "Oak lipping" --qty 22 --unit MTR --price 3.85 --vat-rate 20 \
  --item "Soft-close drawer runners" --qty 6 --unit PR --price 14.20 --discount 10 --vat-rate 20 \
  --item "Fixings, glue and finishing oil" --qty 1 --unit LS --price 38.60 --vat-rate 20 \
  --item "Skip hire for the offcuts" --qty 1 --unit H87 --price 145.00 --vat-rate 20 \
  --item "Printed care guide for oiled oak" --qty 1 --unit H87 --price 4.50 --zero-rated \
  "${@:3}"
