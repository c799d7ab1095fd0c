#!/usr/bin/env bash
# Sets up a fresh invoice home with a sample seller profile and issues the
# demo's sample invoice from it. Usage: demo-invoice.sh TOOL HOME. Prints
# the tool's NUMBER<TAB>PDF-PATH line; the home must not exist yet.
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
  --issue-date 2026-12-18 --due-date 2027-01-17 \
  --client-ref "Smith & Sons" \
  --addr "12 Market Street" --addr "Leeds LS1 4AB" --addr "United Kingdom" \
  --concept "Boiler service and repair" --subtotal 1234.56 --vat-rate 20
