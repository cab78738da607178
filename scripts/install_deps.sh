#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and benchmark.
# Idempotent: installs only what is missing and runs `apt-get update` at most once.
set -euo pipefail

PACKAGES=(
  build-essential
  clang
  llvm
  libclang-rt-14-dev
  cmake
  ninja-build
  pkg-config
  libxml2-dev
  libboost-regex-dev
  zlib1g-dev
  libicu-dev
  uuid-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libplist-dev
  gcc-multilib
  g++-multilib
  binutils
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
