#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program where files can be refused to it: the system's
# permission bits do not hold for root, so as root the program runs as the
# unprivileged user nobody (65534). Root also gets it a file system of
# 64 KiB of its own, private to this run, for the full-disk cases; its
# folder is passed in QUORVEL_SMALL_DISK. Without root the program runs as
# it is, and the full-disk cases are skipped.
#   confined.sh PROGRAM [ARGS...]
set -euo pipefail
prog=$1
shift

if [ "$(id -u)" -ne 0 ]; then
  exec "$prog" "$@"
fi

if [ -z "${QUORVEL_CONFINED:-}" ]; then
  # A mount namespace of its own: the small file system is seen by this run
  # only and disappears with it. In a chroot, whose root is no mount point,
  # the mounts cannot be made private; the small file system is then mounted
  # for all to see and unmounted when the run ends.
  if unshare -m --propagation private true 2>/dev/null; then
    QUORVEL_CONFINED=private exec unshare -m --propagation private "$0" "$prog" "$@"
  fi
  export QUORVEL_CONFINED=shared
fi

nobody=65534
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-confined-XXXXXX")
trap 'umount "$work/small" 2>/dev/null || true; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/bin" "$work/home" "$work/run" "$work/tmp" "$work/small"
# nobody may not be able to reach the build folder: the program goes along.
cp "$prog" "$work/bin/"
chown "$nobody:$nobody" "$work/home" "$work/run" "$work/tmp"
chmod 700 "$work/run"
if mount -t tmpfs -o size=64k,mode=0777 quorvel-small "$work/small"; then
  export QUORVEL_SMALL_DISK=$work/small
else
  echo "confined.sh: cannot mount a small file system here; the full-disk cases are skipped" >&2
fi
# A suppressions file for the leak checker goes along as well.
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]+) ]]; then
  cp "${BASH_REMATCH[1]}" "$work/bin/lsan.supp"
  LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=${BASH_REMATCH[1]}/suppressions=$work/bin/lsan.supp}
fi
export HOME=$work/home XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp USER=nobody LOGNAME=nobody
setpriv --reuid=$nobody --regid=$nobody --clear-groups "$work/bin/$(basename "$prog")" "$@"
