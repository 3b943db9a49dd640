#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds (Release with debug info).
#
#   ./scripts/build.sh            into build/: the program, tests, benchmarks
#   ./scripts/build.sh --bench    into build/: the benchmark programs
#   ./scripts/build.sh --program  into build-program/: the program alone
#                                 (no GoogleTest or Qt's test module needed)
#
# Each folder keeps its own settings, so building the program alone never
# reconfigures the tests' build, nor the other way round.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
testing=ON
targets=()
case "${1:-}" in
  --program) dir=build-program; testing=OFF; targets=(--target quorvel) ;;
  --bench) targets=(--target quorvel_bench quorvel_bench_print quorvel_bench_real_print quorvel_bench_window) ;;
  "") ;;
  *) echo "build.sh: unknown option $1 (--program, --bench)" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$testing >/dev/null
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
