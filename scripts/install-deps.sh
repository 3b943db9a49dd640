#!/usr/bin/env bash
# Installs what building and running Quorvel needs on Debian 12; with the
# argument "package" also what building its Debian package needs, and with
# "test" what its tests need (the package tools included). Quick and silent
# when everything is there already.
set -euo pipefail

# Building and running; Qt's translations for its own dialogs in the
# user's language; xvfb gives a display where there is none.
PACKAGES=(
  g++ cmake make pkg-config
  qt6-base-dev libqt6printsupport6 libgl-dev
  qt6-translations-l10n
  fonts-dejavu-core
  xvfb xauth
)
# The Debian package: dpkg-shlibdeps (dpkg-dev) reads the dependencies from
# the program's libraries, and cpack finds the programs among the files
# with file.
if [ "${1:-}" = package ] || [ "${1:-}" = test ]; then
  PACKAGES+=(dpkg-dev file)
fi
# The tests as well: GoogleTest, a CUPS scheduler of their own with a PDF
# printer, PDF tools to read what it printed, and clang for the fuzz
# targets; the German locale's sources for the window tests under a German
# system; the validators of the desktop entry and the AppStream
# description, and groff for the manual page.
if [ "${1:-}" = test ]; then
  PACKAGES+=(
    libgtest-dev
    cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
    clang libclang-rt-14-dev
    locales
    desktop-file-utils appstream groff-base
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
