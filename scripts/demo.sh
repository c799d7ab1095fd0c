#!/usr/bin/env bash
# The README's main job: builds the command-line tool, sets up a fresh demo
# invoice home under build/ with a sample seller profile, issues a sample
# invoice of lines at two VAT rates (scripts/demo-invoice.sh), adds an
# overdue invoice, a paid one and a credit note (scripts/demo-accounts.sh),
# shows what is owed, invoices a client kept in the home over Peppol
# (scripts/demo-peppol.sh), and prints the path of the sample invoice's e-invoice
# and, on the last line, of its PDF.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh tool

mkdir -p build
log=build/demo-build.log
echo "== building qalo-invoice (log: $log)"
if ! { cmake --preset tool && cmake --build --preset tool --target qalo-invoice; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "demo: the build failed; the whole log is in $log" >&2
  exit 1
fi
tool=build/tool/tools/qalo-invoice/qalo-invoice

home=build/demo-home
rm -rf "$home"
echo "== demo home: $home"
echo "== seller profile: Fenwick & Hale, VAT No. GB123456789 (qalo-invoice profile --home $home)"
issued=$(bash scripts/demo-invoice.sh "$tool" "$home")
number=${issued%%$'\t'*}
pdf=${issued#*$'\t'}
if [[ ! -s $pdf ]]; then
  echo "demo: no PDF at $pdf" >&2
  exit 1
fi
echo "== a month on: an invoice of October unpaid, one of November paid, a credit note"
credited=$(bash scripts/demo-accounts.sh "$tool" "$home" "$number")
"$tool" list --home "$home"
echo "== what each client owes, by days past due"
"$tool" owed --home "$home"
echo "== the credit note for the skip hire, its PDF:"
realpath "${credited#*$'\t'}"
echo "== a public buyer kept as a client (qalo-invoice client show riverside), invoiced over Peppol:"
peppol=$(bash scripts/demo-peppol.sh "$tool" "$home")
peppol_pdf=${peppol#*$'\t'}
realpath "${peppol_pdf%.pdf}.xml"
echo "== the home checked: counter, ledger and outbox agree"
"$tool" check --home "$home"
xml=${pdf%.pdf}.xml
if [[ ! -s $xml ]]; then
  echo "demo: no e-invoice at $xml" >&2
  exit 1
fi
echo "== its EN 16931 e-invoice (CII), also inside the PDF as factur-x.xml:"
realpath "$xml"
echo "== invoice $number issued for Smith & Sons; its PDF:"
realpath "$pdf"
