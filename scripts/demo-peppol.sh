#!/usr/bin/env bash
# Adds to the demo home a client kept once, a public buyer that takes its
# invoices over the Peppol network, and issues it an invoice whose
# e-invoice Peppol accepts. Usage: demo-peppol.sh TOOL HOME. Prints the
# invoice's NUMBER<TAB>PDF-PATH; its Peppol UBL is beside the PDF (.xml).
set -euo pipefail
tool=$1
home=$2

"$tool" client add riverside --home "$home" --name "Riverside Health Trust" \
  --addr "Riverside House" --addr "2 Wharf Road" --town Leeds --postcode "LS10 1AB" \
  --peppol 0088:5012345678900 --buyer-ref "PO-2026-7731" --payment-days 30 \
  --einvoice-syntax peppol >/dev/null
"$tool" issue --home "$home" --tag demo --client riverside --issue-date 2026-12-18 \
  --item "Reception desk, oak, fitted" --qty 1 --unit H87 --price 1850.00 --vat-rate 20 \
  --item "Labour: fitting" --qty 8 --unit HUR --price 32.00 --vat-rate 20
