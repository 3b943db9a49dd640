#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Quorvel and runs its benchmarks: generates address files of 10,000,
# 100,000 and 1,000,000 entries under build/bench-data (about 90 MB for the
# largest; kept for later runs), measures open, sort, save, print layout and
# the main window, each as the median of several runs in fresh processes,
# next to GNU sort on the same files (the print layout next to enscript and
# a2ps), a real print through a CUPS scheduler of its own, and prints the
# tables.
# Options go to the benchmark, e.g. --runs 3, --sizes 10000,100000 or --quick.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh bench
./scripts/build.sh --bench
mkdir -p build/bench-data
# The real print goes to the PDF printer of a private CUPS scheduler.
. scripts/private-cups.bash
# The window is measured offscreen here, whatever the session uses.
export QT_QPA_PLATFORM=offscreen
./build/bench/quorvel_bench --data build/bench-data "$@"
