#!/usr/bin/env bash
# Installs the Debian packages that are missing, if any; does nothing when
# all are present.
#   install-deps.sh tool   what building and running qalo-invoice needs
#   install-deps.sh [all]  that and what the tests, the ARM tree, the
#                          sanitizers, the fuzzers and the benchmarks add
#   install-deps.sh --list tool|all   prints the set, one package a line
set -euo pipefail

# Building the libraries and the tool, and running it: the compiler and
# build tools, the libraries it links, the converter that makes its PDFs
# and the fonts its template names.
tool_packages=(
  cmake ninja-build g++ pkg-config
  libxml2-dev libqpdf-dev libunistring-dev nlohmann-json3-dev zlib1g-dev
  librsvg2-bin fonts-dejavu-core fonts-wqy-microhei
)
# What the tests add: the ARM cross compiler and its emulator, the readers
# and validators used as oracles (csvtool and jq read the listings), the test and benchmark frameworks, and
# clang for the fuzzers.
test_packages=(
  g++-arm-linux-gnueabihf binutils-arm-linux-gnueabihf qemu-user
  poppler-utils libxml2-utils qpdf strace groff-base bash-completion hledger ledger csvtool jq faketime
  default-jre-headless libsaxonhe-java abigail-tools
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
)

list=false
if [[ ${1:-} == --list ]]; then
  list=true
  shift
fi
case ${1:-all} in
  tool) packages=("${tool_packages[@]}") ;;
  all) packages=("${tool_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: install-deps.sh [--list] [tool|all]" >&2
    exit 2
    ;;
esac
if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "missing packages (install them as root): ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
