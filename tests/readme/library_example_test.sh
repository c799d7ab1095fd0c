#!/usr/bin/env bash
# Builds the README's library example (its ```cpp block) against the build
# tree's library as ./shop, and runs the ```sh blocks of the library's
# section with it, with the built tool first on PATH and the library's
# template where an installed tree has it (P/share/qalo/template.svg);
# compares what each command writes with what the README shows, and reads
# every PDF the examples made with pdfinfo. Usage: library_example_test.sh
# README TOOL-DIR SOURCE-DIR CXX INCLUDE-DIR LIBRARY [CXX-FLAGS] (the tree's
# own, a sanitizer's say, split at blanks).
set -euo pipefail
readme=$1
tool_dir=$2
source_dir=$3
cxx=$4
include_dir=$5
library=$6
read -r -a flags <<< "${7:-}"
. "$(dirname "$0")/readme_blocks.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

readme_blocks "$readme" library "$tmp/blocks"
if [[ ! -s $tmp/blocks/program.cpp ]]; then
  echo "$readme: the library's section has no \`\`\`cpp block" >&2
  exit 1
fi
"$cxx" "${flags[@]}" -std=c++17 -Wall -Wextra -Werror -I"$include_dir" "$tmp/blocks/program.cpp" "$library" \
  -Wl,-rpath,"$(dirname "$library")" -o "$tmp/shop"

prepare() {
  cp "$tmp/shop" "$1/shop"
  mkdir -p "$1/P/share/qalo"
  cp "$source_dir/invoice/template.svg" "$1/P/share/qalo/template.svg"
}

status=0
PATH=$tool_dir:$PATH run_blocks "$readme" "$tmp/blocks" "$tmp/run" prepare || status=1
made=0
while IFS= read -r -d '' pdf; do
  made=$((made + 1))
  if ! pdfinfo "$pdf" > /dev/null; then
    echo "the library example's ${pdf#"$tmp"/} is not a PDF that pdfinfo reads"
    status=1
  fi
done < <(find "$tmp/run" -path '*/outbox/*.pdf' -print0)
if ((made == 0)); then
  echo "the library example made no PDF"
  status=1
fi
exit $status
