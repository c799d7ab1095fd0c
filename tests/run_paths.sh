#!/usr/bin/env bash
# Checks that the programs and libraries given look for libraries only where
# they mean to: every entry of a run path is absolute or starts at $ORIGIN,
# never empty or relative (the loader reads either from the working
# directory), and a program started in an empty directory has the loader try
# no library by a relative name.
# Usage: run_paths.sh READELF FILE_OR_DIRECTORY...
# A directory stands for the ELF files in it (links left out).
set -uo pipefail

readelf=$1
shift
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

files=()
for given in "$@"; do
  if [[ -d $given ]]; then
    for file in "$(cd "$given" && pwd)"/*; do
      [[ -f $file && ! -L $file ]] && "$readelf" -h "$file" >/dev/null 2>&1 && files+=("$file")
    done
  else
    files+=("$(cd "$(dirname "$given")" && pwd)/$(basename "$given")")
  fi
done
((${#files[@]} > 0)) || fail "no files to check"

empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
for file in "${files[@]}"; do
  dynamic=$("$readelf" -d "$file") || { fail "$file: not an ELF file"; continue; }
  while IFS= read -r runpath; do
    IFS=: read -ra entries <<<"$runpath:"
    # The trailing ':' keeps an empty last entry as an entry of its own.
    for entry in "${entries[@]}"; do
      if [[ $entry != /* && $entry != '$ORIGIN' && $entry != '$ORIGIN/'* ]]; then
        fail "$file: run path '$runpath' has the entry '$entry', read from the working directory"
        break
      fi
    done
  done < <(grep -E '\((RUNPATH|RPATH)\)' <<<"$dynamic" | sed -E 's/.*: \[(.*)\]$/\1/')
  if "$readelf" -h "$file" | grep -Eq '^ *Type: +(EXEC|DYN \(Position-Independent Executable)'; then
    tried=$(cd "$empty" && LD_DEBUG=libs "$file" --version 2>&1 >/dev/null | grep -E 'trying file=' |
      sed -E 's/.*trying file=//')
    while IFS= read -r path; do
      if [[ -n $path && $path != /* ]]; then
        fail "$file: the loader tries '$path' in the working directory"
        break
      fi
    done <<<"$tried"
  fi
done

((status == 0)) && echo "run paths of ${#files[@]} files: absolute or \$ORIGIN entries only"
exit $status
