#!/usr/bin/env bash
# The demo's Peppol invoice to a client kept in the home: its UBL passes
# the Peppol rules, the CII inside its PDF the standard's own, its page
# carries the client's details and the due date of its payment days, and
# its PDF tells readers where the XML is. Usage: demo_peppol_test.sh TOOL
# DEMO-INVOICE-SCRIPT DEMO-PEPPOL-SCRIPT PEPPOL-DIR EN16931-DIR; exits 77
# (skipped) when a validator's directory is absent.
set -euo pipefail
tool=$1
peppol=${QALO_PEPPOL_DIR:-$4}
en16931=${QALO_EN16931_DIR:-$5}
for dir in "$peppol" "$en16931"; do
  if [[ ! -d $dir ]]; then
    echo "no validation artifacts at $dir"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$2" "$tool" "$work/home" >/dev/null
issued=$(bash "$3" "$tool" "$work/home")
pdf=${issued#*$'\t'}
xml=${pdf%.pdf}.xml
status=0
out=$("$peppol/validate" "$xml")
echo "$out"
[[ $out == "1 valid, 0 invalid" ]] || { echo "the Peppol rules refuse $xml" >&2; status=1; }
pdfdetach -savefile factur-x.xml -o "$work/cii.xml" "$pdf"
out=$("$en16931/validate" "$work/cii.xml")
echo "$out"
[[ $out == "1 valid, 0 invalid" ]] || { echo "the CII inside the PDF is refused" >&2; status=1; }
text=$(pdftotext -layout "$pdf" -)
for wanted in "Riverside Health Trust" "2 Wharf Road" "Leeds LS10 1AB" "2027-01-17" "PO-2026-7731"; do
  [[ $text == *"$wanted"* ]] || { echo "the PDF lacks '$wanted'" >&2; status=1; }
done
meta=$(pdfinfo -meta "$pdf")
for wanted in "<fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>" "<fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>"; do
  [[ $meta == *"$wanted"* ]] || { echo "the PDF's XMP lacks '$wanted'" >&2; status=1; }
done
[[ $meta != *pdfaid* ]] || { echo "the PDF's XMP claims PDF/A" >&2; status=1; }
exit "$status"
