#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs every test of the project headless, each step even after
# another failed, and ends with one line a step and the count of them:
#   build            the program, the tests and the benchmarks (build/)
#   plain suite      ctest in build/, the package check aside
#   package          the Debian packages: built, checked, their own test in
#                    a Debian 12 testbed, rebuilt from the .dsc alone
#                    (ctest's debian_package, tests/package/check-package.sh)
#   sanitized suite  the same suite built with ASan, LSan and UBSan
#                    (build-asan/, scripts/sanitize.sh)
#   fuzz             the fuzz targets' corpus replayed, then 20 seconds of
#                    fuzzing each (scripts/fuzz.sh)
# A step that cannot run is listed as skipped with its reason. Exits
# non-zero when a step failed. ctest arguments given go to both suites.
#
# It installs nothing without root: run as root, it installs what is
# missing first (scripts/install-deps.sh test); run as another user where
# something is missing, it says what to run as root, and stops.
set -uo pipefail
cd "$(dirname "$0")/.."
# cupsd, lpadmin and useradd are in /usr/sbin, which a normal user's PATH
# lacks.
export PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
./scripts/install-deps.sh test || exit 1

logs=build/test-steps
mkdir -p "$logs"
verdicts=()
passed=0 failed=0 skipped=0

# run NAME LOG COMMAND...: runs one step with its output shown and kept.
run() {
    local name=$1 log=$logs/$2.log start status
    shift 2
    echo "=== $name ($(date +%T))"
    start=$(date +%s)
    "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    local took=$(( $(date +%s) - start )) said
    # What ctest says of the tests, where the step ran ctest.
    said=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
    # A part of a step it could not run is said as "SKIPPED: what: why"
    # (after ctest's number of the test, where ctest ran it verbosely).
    while IFS= read -r line; do
        skipped=$((skipped + 1))
        verdicts+=("SKIPPED ${line#*SKIPPED: }")
    done < <(grep -E '^([0-9]+: )?SKIPPED: ' "$log")
    if [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
        verdicts+=("PASSED  $name, ${took} s${said:+: $said}")
    else
        failed=$((failed + 1))
        verdicts+=("FAILED  $name, ${took} s (exit $status${said:+; $said}; log $log)")
    fi
    return "$status"
}
skip() {
    skipped=$((skipped + 1))
    verdicts+=("SKIPPED $1: $2")
}

built=true
run "build" build ./scripts/build.sh || built=false

# The print tests print through a CUPS scheduler of the test run's own.
. scripts/private-cups.bash
export QT_QPA_PLATFORM=offscreen
if $built; then
    run "plain suite (ctest in build/)" plain bash -c 'cd build && exec ctest --output-on-failure -j"$(nproc)" -E "^debian_package$" "$@"' ctest "$@"
    run "package (build, checks, lintian, autopkgtest in a testbed, rebuild from the .dsc)" package \
        bash -c 'cd build && exec ctest --output-on-failure --verbose -R "^debian_package$"'
else
    skip "plain suite (ctest in build/)" "the build failed"
    skip "package" "the build failed"
fi
run "sanitized suite (ctest in build-asan/)" sanitized ./scripts/sanitize.sh "$@"
run "fuzz (corpus replayed, 20 s a target)" fuzz ./scripts/fuzz.sh 20
if [ "$(id -u)" -ne 0 ]; then
    skip "root-only cases" "not root: the tests of other owners, groups and access lists, of links in sticky folders and of a full disk (tests/faults/confined.sh) need root and are listed as skipped by ctest"
fi

echo
echo "=== the test command's steps"
printf '%s\n' "${verdicts[@]}"
echo "steps: $passed passed, $failed failed${skipped:+, $skipped skipped}"
[ "$failed" -eq 0 ]
