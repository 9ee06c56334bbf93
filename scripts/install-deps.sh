#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Corvana need,
# only those that are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev
  libpng-dev zlib1g-dev groff-base
  libgtest-dev
  libgif-dev libwebp-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  fonts-liberation fonts-liberation2
  pybind11-dev python3-pybind11 python3-numpy python3-pytest python3-dev
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
