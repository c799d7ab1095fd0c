#!/usr/bin/env bash
# Builds every tree and runs every test. This is the README's test command.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# Native, 32-bit ARM (through the emulator), and native again under the
# address and undefined-behaviour sanitizers.
# Warnings are errors here: none may creep in unnoticed. The native and arm
# trees also compare the shared libraries with their ABI baselines (abi/),
# and the native tree builds small projects against an installed tree.
for preset in native arm asan; do
  echo "== ${preset}: configure, build, test"
  cmake --preset "${preset}" -DQALO_WERROR=ON
  cmake --build --preset "${preset}"
  ctest --preset "${preset}"
  if [[ ${preset} == native ]]; then
    bash scripts/moved-clock.sh build/native
  fi
done

echo "== fuzz: bounded runs of every target"
cmake --preset fuzz -DQALO_WERROR=ON
cmake --build --preset fuzz
bash scripts/run-fuzz.sh build/fuzz
