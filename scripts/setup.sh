#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build and test, when any is missing.
set -euo pipefail
packages=(g++ make cmake ninja-build pkg-config git
          libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core
          gcc-avr binutils-avr avr-libc avra
          binutils-arm-none-eabi libunicorn-dev
          poppler-utils ccache python3 cmark
          desktop-file-utils man-db shared-mime-info libxml2-utils dpkg-dev file)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
