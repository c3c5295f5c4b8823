#!/usr/bin/env bash
# Installs the Debian packages that building, testing, benchmarking and fuzzing Plexa need.
# Idempotent: when everything is already there it only checks and stays quiet.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  libexpat1-dev nlohmann-json3-dev zlib1g-dev libminizip-dev
  libcairo2-dev libpango1.0-dev fonts-liberation2 fonts-dejavu-core fonts-wqy-microhei
  zip unzip
  libboost-graph-dev libboost-dev python3-networkx python3-shapely
  libcurl4-openssl-dev libssl-dev uuid-dev openssl
  libsdl2-dev xvfb xauth xdotool imagemagick
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
