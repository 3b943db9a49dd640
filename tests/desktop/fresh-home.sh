#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program under a fresh, empty home folder, with the XDG folders
# left to their defaults inside it, and fails when the program left
# anything there: the program keeps no settings, and Qt keeps none for it.
#
#   fresh-home.sh PROGRAM [ARGUMENTS]
set -eu
home=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-home.XXXXXX")
fonts=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-fonts.XXXXXX")
trap 'rm -rf "$home" "$fonts"' EXIT
# Where the system's font cache is older than a font folder, fontconfig
# writes a cache of its own into the first cache folder it may write to,
# which would be this home's: the machine's fonts are not the program's
# doing, so that cache goes to a folder named first, outside the home.
cat >"$fonts/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$fonts/cache</cachedir>
  <include ignore_missing="no">${FONTCONFIG_FILE:-/etc/fonts/fonts.conf}</include>
</fontconfig>
EOF
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME HOME="$home" \
    FONTCONFIG_FILE="$fonts/fonts.conf" "$@"
left=$(cd "$home" && find . -mindepth 1)
if [ -n "$left" ]; then
    echo "FAIL: the run left this in its home folder:" >&2
    echo "$left" >&2
    (cd "$home" && find . -type f -exec sh -c 'echo "--- $1"; head -c 2000 "$1"; echo' sh {} \;) >&2
    exit 1
fi
echo "the home folder is as empty as before the run"
