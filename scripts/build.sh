#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info).
#
#   ./scripts/build.sh            everything: the program, tests, benchmarks
#   ./scripts/build.sh --program  the program alone (no GoogleTest needed)
#   ./scripts/build.sh --bench    the benchmark programs
set -euo pipefail
cd "$(dirname "$0")/.."
testing=ON
targets=()
case "${1:-}" in
  --program) testing=OFF; targets=(--target quorvel) ;;
  --bench) targets=(--target quorvel_bench quorvel_bench_print quorvel_bench_real_print quorvel_bench_window) ;;
  "") ;;
  *) echo "build.sh: unknown option $1 (--program, --bench)" >&2; exit 2 ;;
esac
# The switch is given every time: build/ keeps the last one given, and
# the program alone leaves the tests and benchmarks switched off.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$testing >/dev/null
cmake --build build -j"$(nproc)" "${targets[@]}"
