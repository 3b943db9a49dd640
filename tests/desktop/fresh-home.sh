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
trap 'rm -rf "$home"' EXIT
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME HOME="$home" "$@"
left=$(cd "$home" && find . -mindepth 1)
if [ -n "$left" ]; then
    echo "FAIL: the run left this in its home folder:" >&2
    echo "$left" >&2
    (cd "$home" && find . -type f -exec sh -c 'echo "--- $1"; head -c 2000 "$1"; echo' sh {} \;) >&2
    exit 1
fi
echo "the home folder is as empty as before the run"
