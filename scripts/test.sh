#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
./scripts/build.sh
# The print tests print through a CUPS scheduler of the test run's own
# (reached through CUPS_SERVER); the machine's printers stay untouched.
cups_private=$PWD/scripts/cups-private.sh
cups_env=$("$cups_private" start)
eval "$cups_env"
trap '"$cups_private" stop' EXIT
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
# The same suite once more, built with ASan, LSan and UBSan (build-asan/).
../scripts/sanitize.sh "$@"
# The fuzz targets: their corpus replayed, then 20 seconds of fuzzing each
# (./scripts/fuzz.sh without a number fuzzes for ten minutes each).
../scripts/fuzz.sh 20
