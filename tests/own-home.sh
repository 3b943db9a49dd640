#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program with a home and XDG folders of its own, made afresh
# inside FOLDER (the build folder's) and removed when it ends: nothing a
# test starts writes into the user's home (fontconfig's cache, the
# accessibility bus's socket, Qt's runtime folder), and tests running side
# by side, of this checkout or another, never share one. The cache is
# outside the home, as a test that takes a home of its own checks that the
# program left nothing there, and the font cache is not the program's.
# cupsd and lpadmin are in /usr/sbin, which a normal user's PATH lacks.
#
#   own-home.sh FOLDER PROGRAM [ARGUMENTS]
set -eu
mkdir -p "$1"
own=$(mktemp -d "$1/run.XXXXXX")
shift
trap 'rm -rf "$own"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -p "$own/home" "$own/cache"
mkdir -m 700 "$own/runtime"
export HOME="$own/home" XDG_CONFIG_HOME="$own/home/.config" XDG_DATA_HOME="$own/home/.local/share" \
    XDG_STATE_HOME="$own/home/.local/state" XDG_CACHE_HOME="$own/cache" XDG_RUNTIME_DIR="$own/runtime" \
    PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"
status=0
"$@" || status=$?
exit "$status"
