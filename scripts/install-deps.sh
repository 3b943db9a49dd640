#!/usr/bin/env bash
# Installs what building and running Quorvel needs on Debian 12, with the
# argument "test" what its tests need too, and with "bench" what the
# benchmarks need (a print server and the programs they are compared with).
# Quick and silent when everything is there already.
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
for set in "$@"; do
  case "$set" in
    test)
      PACKAGES+=(
        cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
        clang libclang-rt-14-dev
      ) ;;
    # A CUPS scheduler of their own for the real print, and the plain-text
    # printers the print layout is compared with.
    bench)
      PACKAGES+=(
        cups cups-client cups-bsd printer-driver-cups-pdf
        enscript a2ps
      ) ;;
    *) echo "install-deps: unknown set $set (test, bench)" >&2; exit 2 ;;
  esac
done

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
