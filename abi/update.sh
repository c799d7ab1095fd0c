#!/usr/bin/env bash
# Writes the ABI baselines from freshly built native and arm trees. Run it
# only for an intended change of a library's binary interface, and commit
# the new baselines with the change, saying why in the message.
# Usage: abi/update.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset native >/dev/null
cmake --build --preset native --target invoice orvanegov orvanewallet
cmake --preset arm >/dev/null
cmake --build --preset arm --target fan2fan games

# No paths or source locations: the baselines must not depend on where the
# tree was built, nor change when a line moves.
# Translation units are named by their path below the repository's root.
root=$(pwd)
describe() {
  abidw --no-corpus-path --no-comp-dir-path --no-show-locs "$2" | sed "s|path='$root/|path='|" >"abi/$1"
  echo "abi/$1 <- $2"
}
describe libinvoice.abi build/native/invoice/libinvoice.so.1.0.0
describe liborvanegov.abi build/native/wallet/liborvanegov.so.1.0.0
describe liborvanewallet.abi build/native/wallet/liborvanewallet.so
describe libfan2fan.arm.abi build/arm/wallet/libfan2fan.so
describe libgames.arm.abi build/arm/wallet/libgames.so
