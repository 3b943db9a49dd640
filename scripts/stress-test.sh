#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the test suite, or a part of it, many times on a busy or a small
# machine and lists every test that failed even once: a test that fails
# by timing shows up here long before it blocks someone's run.
#
#   ./scripts/stress-test.sh [options] [-- ctest arguments]
#
#   --runs N      how many runs (default 10)
#   --load        keeps twice as many CPU hogs running as the machine has
#                 cores (stress-ng --cpu), started before the first run and
#                 stopped after the last
#   --cores N     holds every run to N cores (taskset, the cores 0..N-1)
#   --suite S     plain (default): ctest in build/; sanitized: ctest in
#                 build-asan/ (scripts/sanitize.sh); command: the whole
#                 test command (scripts/test.sh), every step of it
#   --log DIR     where each run's output goes (default build-stress/)
#
# Builds first (a run only builds what changed), then runs; the ctest
# arguments (e.g. -R Print, -E debian_package) go to every run. Exits
# non-zero when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
export PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin

runs=10 load=false cores= suite=plain logs=build-stress
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --load) load=true; shift ;;
        --cores) cores=$2; shift 2 ;;
        --suite) suite=$2; shift 2 ;;
        --log) logs=$2; shift 2 ;;
        --) shift; break ;;
        -h|--help) sed -n '4,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "stress-test.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done
case "$suite" in plain|sanitized|command) ;; *) echo "stress-test.sh: --suite plain, sanitized or command" >&2; exit 2 ;; esac
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "stress-test.sh: --runs takes a number" >&2; exit 2; }
if $load && ! command -v stress-ng >/dev/null; then
    echo "stress-test.sh: --load needs stress-ng; as root run: ./scripts/install-deps.sh test" >&2
    exit 2
fi
pin=()
if [ -n "$cores" ]; then
    [[ "$cores" =~ ^[1-9][0-9]*$ ]] && [ "$cores" -le "$(nproc --all)" ] ||
        { echo "stress-test.sh: --cores takes a number up to $(nproc --all)" >&2; exit 2; }
    pin=(taskset -c "0-$((cores - 1))")
fi
mkdir -p "$logs"
logs=$(cd "$logs" && pwd)

# What a run needs but the runs themselves: the build, the print server,
# the headless platform (scripts/test.sh does all of this itself).
jobs=$(nproc)
[ -z "$cores" ] || jobs=$cores
case "$suite" in
    plain)
        ./scripts/build.sh >"$logs/build.log" 2>&1 || { tail -n 40 "$logs/build.log"; exit 1; }
        . scripts/private-cups.bash
        export QT_QPA_PLATFORM=offscreen
        run() { (cd build && "${pin[@]}" ctest --output-on-failure -j"$jobs" "$@"); } ;;
    sanitized)
        run() { "${pin[@]}" ./scripts/sanitize.sh "$@"; } ;;
    command)
        run() { "${pin[@]}" ./scripts/test.sh "$@"; } ;;
esac

hogs=
stop_hogs() { if [ -n "$hogs" ]; then kill "$hogs" 2>/dev/null || true; wait "$hogs" 2>/dev/null || true; hogs=; fi; }
# The private print server's trap (private-cups.bash) runs as well.
trap 'stop_hogs; "${quorvel_cups_private:-true}" stop 2>/dev/null || true' EXIT
if $load; then
    stress-ng --cpu "$((2 * $(nproc --all)))" --timeout 0 --quiet &
    hogs=$!
fi

echo "stress-test: $runs run(s) of the $suite suite${*:+ ($*)}$($load && echo ", under $((2 * $(nproc --all))) CPU hogs")${cores:+, on $cores core(s)}; logs in $logs"
declare -A failures=()
green=0
for i in $(seq "$runs"); do
    log=$logs/run-$i.log
    start=$(date +%s)
    status=0
    run "$@" >"$log" 2>&1 || status=$?
    took=$(( $(date +%s) - start ))
    # ctest lists the failed tests after "The following tests FAILED:";
    # the test command lists its failed steps as "FAILED step".
    failed=$(sed -n '/The following tests FAILED:/,/^[^[:space:]]/s/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$log" | sort -u)
    if [ "$suite" = command ]; then
        failed=$(printf '%s\n%s\n' "$failed" "$(sed -n 's/^FAILED  *\([^ ].*\)$/step: \1/p' "$log")" | grep . | sort -u || true)
    fi
    if [ "$status" -eq 0 ]; then
        green=$((green + 1))
        echo "run $i/$runs: green in ${took} s"
    else
        echo "run $i/$runs: FAILED (exit $status) in ${took} s: $(tr '\n' ' ' <<<"${failed:-see $log}")"
        while IFS= read -r t; do
            [ -n "$t" ] && failures[$t]=$(( ${failures[$t]:-0} + 1 ))
        done <<<"$failed"
    fi
done
stop_hogs

if [ ${#failures[@]} -gt 0 ]; then
    echo "tests that failed at least once (failed runs of $runs):"
    for t in "${!failures[@]}"; do printf '  %3d  %s\n' "${failures[$t]}" "$t"; done | sort -k2
fi
echo "$green of $runs runs green"
[ "$green" -eq "$runs" ]
