#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info).
#
#   ./scripts/build.sh            everything: the program, tests, benchmarks
#   ./scripts/build.sh --program  the program alone (no GoogleTest needed)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --program ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build build -j"$(nproc)" --target quorvel
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
  cmake --build build -j"$(nproc)"
fi
