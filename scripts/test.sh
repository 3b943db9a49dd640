#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
./scripts/build.sh
# The print tests print through a CUPS scheduler of the test run's own.
. scripts/private-cups.bash
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
# The same suite once more, built with ASan, LSan and UBSan (build-asan/).
../scripts/sanitize.sh "$@"
# The fuzz targets: their corpus replayed, then 20 seconds of fuzzing each
# (./scripts/fuzz.sh without a number fuzzes for ten minutes each).
../scripts/fuzz.sh 20
