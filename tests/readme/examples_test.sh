#!/usr/bin/env bash
# Runs the shell examples of the README's sections on the tool (every ```sh
# block outside the library's section; the form is in readme_blocks.sh), or
# of a page of docs/ (every ```sh block), with the built tool first on PATH,
# and compares what each command writes with what the file shows. Usage:
# examples_test.sh FILE TOOL-DIR SOURCE-DIR.
set -euo pipefail
readme=$1
tool_dir=$2
source_dir=$3
. "$(dirname "$0")/readme_blocks.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The examples name the repository's docs/ from its root.
prepare() { ln -s "$source_dir/docs" "$1/docs"; }

readme_blocks "$readme" tool "$tmp/blocks"
PATH=$tool_dir:$PATH run_blocks "$readme" "$tmp/blocks" "$tmp/run" prepare
