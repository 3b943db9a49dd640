#!/usr/bin/env bash
# Installs what building and running Quorvel needs on Debian 12, and with
# the argument "test" what its tests need too. Quick and silent when
# everything is there already.
set -euo pipefail

# Building and running (the build also looks for GoogleTest and Qt's test
# module); xvfb gives a display where there is none.
PACKAGES=(
  g++ cmake make pkg-config
  qt6-base-dev libqt6printsupport6 libgl-dev libcups2-dev
  libgtest-dev
  fonts-dejavu-core
  xvfb xauth
)
# The tests as well: a CUPS scheduler of their own with a PDF printer, PDF
# tools to read what it printed, and clang for the fuzz targets.
if [ "${1:-}" = test ]; then
  PACKAGES+=(
    cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
    clang libclang-rt-14-dev
  )
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
