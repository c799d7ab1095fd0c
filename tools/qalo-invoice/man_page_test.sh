#!/usr/bin/env bash
# The built manual page as man shows it: groff reads it without a single
# warning, at 60 and at 80 columns no line is wider than the terminal, and
# every section is there.
# Usage: man_page_test.sh PAGE
set -euo pipefail
page=$1
rendered=$(mktemp)
trap 'rm -f "$rendered"' EXIT
status=0
for width in 60 80; do
  warnings=$(groff -ww -man -Tutf8 -rLL=${width}n "$page" 2>&1 >"$rendered.raw")
  if [[ -n $warnings ]]; then
    echo "at $width columns groff warns: $warnings"
    status=1
  fi
  # Bold and underlining are overstruck characters; they take no column.
  sed 's/.\x08//g' "$rendered.raw" >"$rendered"
  rm -f "$rendered.raw"
  if LC_ALL=C.UTF-8 grep -E "^.{$((width + 1))}" "$rendered"; then
    echo "at $width columns the lines above are wider than the terminal"
    status=1
  fi
  for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS ENVIRONMENT FILES 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
    if ! grep -qx "$section" "$rendered"; then
      echo "at $width columns no section $section"
      status=1
    fi
  done
done
exit $status
