#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the whole suite with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs every test there
# headless; any report fails the test it came from.
#
#   ./scripts/sanitize.sh [ctest arguments]
#
# The print tests need the private CUPS scheduler: scripts/test.sh calls this
# with it running; run alone, this starts it itself.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# Exported before the build as well: the test lists are read at build time
# by running the sanitized test programs.
# - ASan: a report ends the process with a failure exit code; leaks are
#   looked for at exit; stack use after return, initialisation order and
#   string functions are checked strictly.
# - UBSan: the first report ends the process, with its stack.
# - LSan: leaks are reported with their allocation stacks; the suppressions
#   file names only leaks inside third-party libraries.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:disable_coredump=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1:detect_odr_violation=2:print_summary=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0:report_objects=0
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)"

. scripts/private-cups.bash

cd build-asan
ctest --output-on-failure -j"$(nproc)" "$@"
