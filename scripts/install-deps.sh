#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running Quorvel needs on Debian 12, and with
# further arguments what more a task needs: "package" building its Debian
# package, "test" its tests (the package tools included), "bench" its
# benchmarks (a print server and the programs they are compared with).
# Quick and silent when everything is there already. Installing takes
# root: run as root it installs with apt-get; run as another user it uses
# sudo only where sudo asks no question, and otherwise says in one line
# what to run as root, and fails.
#
#   scripts/install-deps.sh [package] [test] [bench]
#   scripts/install-deps.sh --list [package] [test] [bench]   # prints them, installs nothing
set -euo pipefail
list=false
if [ "${1:-}" = --list ]; then list=true; shift; fi

# Building and running (libcups for the printer's defaults, HarfBuzz's
# subsetter and libdeflate for the print job's small PDF); Qt's
# translations for its own dialogs in the user's language; xvfb gives a
# display where there is none.
PACKAGES=(
  g++ cmake make pkg-config
  qt6-base-dev libqt6printsupport6 libgl-dev libcups2-dev
  libharfbuzz-dev libdeflate-dev
  qt6-translations-l10n
  fonts-dejavu-core
  xvfb xauth
)
# The Debian package: dpkg-buildpackage (dpkg-dev) with the compiler and
# make (build-essential) and debhelper, whose dh_shlibdeps reads the
# dependencies from the program's libraries and whose dh_strip puts the
# debug information into the -dbgsym package; GoogleTest for the data
# tests the package build runs.
PACKAGE_TOOLS=(dpkg-dev build-essential debhelper libgtest-dev)
# A CUPS scheduler of the task's own with PDF printers.
PRINT_SERVER=(cups cups-client cups-bsd printer-driver-cups-pdf)
for set in "$@"; do
  case "$set" in
    package) PACKAGES+=("${PACKAGE_TOOLS[@]}") ;;
    # The tests: GoogleTest, a CUPS scheduler of their own with PDF
    # printers, PDF tools to read and check what it printed (Ghostscript for
    # the PostScript a driver makes of it), and clang for the fuzz
    # targets; the German locale's sources for the window tests under a
    # German system; the package tools, the validators of the desktop entry
    # and the AppStream description, and groff for the manual page; mount
    # for the small file systems of the print folder and the full-disk
    # tests (not on every bare system); lintian, hardening-check
    # (devscripts), mandoc's checker and file for the package, xprop
    # (x11-utils) for the class of its running window; autopkgtest
    # to run the package's own test on the machine, with xdotool to type
    # into the installed program's window; faketime for a second build of
    # the package at another time, and diffoscope (its minimal form: the
    # tools for ELF files, archives and text are on the machine already)
    # to show how two builds differ; a D-Bus session and the desktop's
    # accessibility bus for what assistive tools are told; mmdebstrap for
    # the bare Debian 12 the package's test runs in (autopkgtest's unshare
    # testbed, which maps ids through uidmap's newuidmap), so the package
    # is never installed on this machine; stress-ng for
    # scripts/stress-test.sh, which runs the tests on a busy machine.
    test)
      PACKAGES+=(
        libgtest-dev
        "${PRINT_SERVER[@]}" poppler-utils qpdf ghostscript mount
        clang libclang-rt-14-dev
        locales
        "${PACKAGE_TOOLS[@]}" desktop-file-utils appstream groff-base
        lintian devscripts mandoc x11-utils file
        autopkgtest xdotool faketime diffoscope-minimal
        dbus-daemon dbus-bin at-spi2-core openbox orca speech-dispatcher python3-pyatspi
        mmdebstrap uidmap stress-ng
      ) ;;
    # The benchmarks: GoogleTest (they are built with the tests), a CUPS
    # scheduler of their own for the real print, and the plain-text printers
    # the print layout is compared with.
    bench)
      PACKAGES+=(
        libgtest-dev
        "${PRINT_SERVER[@]}"
        enscript a2ps
      ) ;;
    *) echo "install-deps: unknown set $set (package, test, bench)" >&2; exit 2 ;;
  esac
done

if $list; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

missing=()
for p in $(printf '%s\n' "${PACKAGES[@]}" | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The unshare testbed maps the ids of its users onto a range of the
# caller's subordinate ids; root has none on a fresh system, a user made by
# useradd has its own. Root's range is put after every range given out.
subids_for_root() {
  [ "$(id -u)" -eq 0 ] || return 0
  local f start
  for f in /etc/subuid /etc/subgid; do
    [ -e "$f" ] || touch "$f"
    grep -q '^root:' "$f" && continue
    start=$(awk -F: 'BEGIN { m = 100000 } NF == 3 && $2 + $3 > m { m = $2 + $3 } END { print m }' "$f")
    echo "root:$start:65536" >>"$f"
    echo "install-deps: gave root the subordinate ids $start-$((start + 65535)) in $f (the package test's testbed)"
  done
}
for set in "$@"; do [ "$set" != test ] || subids_for_root; done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    SUDO="sudo -n"
  else
    echo "install-deps: missing Debian packages: ${missing[*]}; as root run once: ./scripts/install-deps.sh $*" >&2
    exit 1
  fi
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
