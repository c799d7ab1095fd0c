#!/usr/bin/env bash
# Builds every tree and runs every test. This is the README's test command.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# Native, 32-bit ARM (through the emulator), and native again under the
# address and undefined-behaviour sanitizers.
for preset in native arm asan; do
  echo "== ${preset}: configure, build, test"
  cmake --preset "${preset}"
  cmake --build --preset "${preset}"
  ctest --preset "${preset}"
done

echo "== fuzz: bounded runs of every target"
cmake --preset fuzz
cmake --build --preset fuzz
bash scripts/run-fuzz.sh build/fuzz
