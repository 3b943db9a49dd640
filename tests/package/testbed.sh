#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The bare Debian 12 in which the package's own test runs (autopkgtest's
# unshare testbed): a tarball made once by mmdebstrap with the packages
# given already in it, kept in CACHE and reused by every later run; prints
# its path. Its name holds a key of the packages, so another list makes
# another tarball. It needs Debian's package mirror once, when it is made;
# made as the calling user (an unprivileged user namespace: no root and
# nothing mounted on the machine), or as root in a root mode of its own.
#
#   testbed.sh CACHE PACKAGE...
set -euo pipefail
cache=$1
shift
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
key=$(printf '%s\n' "$@" | sort -u | cksum | cut -d' ' -f1)
tarball=$cache/bookworm-$key.tar
if [ -s "$tarball" ]; then
    echo "$tarball"
    exit 0
fi
command -v mmdebstrap >/dev/null ||
    { echo "testbed.sh: mmdebstrap is missing; as root run once: ./scripts/install-deps.sh test" >&2; exit 1; }
# Its temporary files go into the cache folder, and only a whole tarball
# takes the name.
work=$(mktemp -d "$cache/making.XXXXXX")
trap 'rm -rf "$work"' EXIT
mode=unshare
[ "$(id -u)" -ne 0 ] || mode=root
include=$(IFS=,; echo "$*")
echo "testbed.sh: making $tarball (mmdebstrap --mode=$mode --variant=apt bookworm, with $include)" >&2
if ! TMPDIR=$work mmdebstrap --quiet --mode="$mode" --variant=apt --include="$include" \
        bookworm "$work/bookworm.tar" >"$work/log" 2>&1; then
    tail -n 30 "$work/log" >&2
    echo "testbed.sh: mmdebstrap failed" >&2
    exit 1
fi
mv "$work/bookworm.tar" "$tarball"
# Older tarballs of other package lists go.
find "$cache" -maxdepth 1 -name 'bookworm-*.tar' ! -name "$(basename "$tarball")" -delete
echo "$tarball"
