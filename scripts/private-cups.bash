# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts whose programs print (test.sh, sanitize.sh,
# bench.sh): runs them against a CUPS scheduler of the run's own
# (cups-private.sh), so the machine's printers and settings stay untouched.
# A script called by one that already started it (sanitize.sh from test.sh)
# uses the same scheduler; the one that started it stops it when it ends.
# A CUPS_SERVER of the user's own is not reused: the print tests need the
# private scheduler's queues.
if [ -z "${CUPS_SERVER:-}" ] || [ -z "${QUORVEL_PRINT_QUEUE:-}" ]; then
    quorvel_cups_private=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/cups-private.sh
    eval "$("$quorvel_cups_private" start)"
    trap '"$quorvel_cups_private" stop' EXIT
fi
