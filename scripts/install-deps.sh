#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, if
# any are missing. Does nothing when all are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  g++-arm-linux-gnueabihf binutils-arm-linux-gnueabihf qemu-user
  librsvg2-bin poppler-utils libxml2-utils libxml2-dev libqpdf-dev qpdf strace
  default-jre-headless libsaxonhe-java abigail-tools
  nlohmann-json3-dev libfmt-dev groff-base bash-completion
  fonts-dejavu-core fonts-wqy-microhei
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
)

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
