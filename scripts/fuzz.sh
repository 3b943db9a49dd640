#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Coverage-guided fuzzing of the data layer with libFuzzer.
#
#   ./scripts/fuzz.sh [SECONDS]     (default 600 seconds per target)
#
# Builds the fuzz targets (fuzz/) with clang and the address and
# undefined-behaviour sanitizers into build-fuzz/, replays the committed
# corpus of each target, then fuzzes each target for SECONDS on a working
# copy of its corpus under build-fuzz/corpus/ (the committed corpus is not
# changed). Findings go to build-fuzz/artifacts/<target>/. Exits non-zero on
# any crash, leak, timeout or memory overrun. Installs nothing: the
# packages are in scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=${1:-600}
if ! [[ "$SECONDS_PER_TARGET" =~ ^[0-9]+$ ]] || [ "$SECONDS_PER_TARGET" -lt 1 ]; then
  echo "usage: $0 [SECONDS]   (seconds of fuzzing per target, default 600)" >&2
  exit 2
fi
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: run ./scripts/install-deps.sh test (packages clang, libclang-rt-14-dev)" >&2
  exit 2
fi

TARGETS=(fuzz_read fuzz_getfield fuzz_birthday)
declare -A MAX_LEN=([fuzz_read]=65536 [fuzz_getfield]=4096 [fuzz_birthday]=128)
declare -A DICT=([fuzz_read]=fuzz/read.dict [fuzz_getfield]= [fuzz_birthday]=fuzz/birthday.dict)
OUT=build-fuzz

cmake -S fuzz -B "$OUT" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$OUT" -j2 >/dev/null

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
COMMON=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1)

failed=()
for t in "${TARGETS[@]}"; do
  bin="$OUT/$t"
  art="$OUT/artifacts/$t/"
  work="$OUT/corpus/$t"
  log="$OUT/logs/$t"
  mkdir -p "$art" "$work" "$OUT/logs"
  dict=()
  if [ -n "${DICT[$t]}" ]; then dict=(-dict="${DICT[$t]}"); fi

  # The committed corpus, every input once.
  if ! "$bin" "${COMMON[@]}" "${dict[@]}" -max_len="${MAX_LEN[$t]}" -artifact_prefix="$art" \
      -runs=0 "fuzz/corpus/$t" >"$log.replay.txt" 2>&1; then
    echo "$t: the committed corpus fails (see $log.replay.txt, artifacts in $art)"
    tail -n 30 "$log.replay.txt"
    failed+=("$t")
    continue
  fi

  # Fuzzing, on the working copy (it keeps what earlier runs found).
  cp -n "fuzz/corpus/$t"/* "$work"/ 2>/dev/null || true
  status=0
  "$bin" "${COMMON[@]}" "${dict[@]}" -max_len="${MAX_LEN[$t]}" -artifact_prefix="$art" \
    -max_total_time="$SECONDS_PER_TARGET" "$work" >"$log.txt" 2>&1 || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log.txt" | tail -n 1)
  if [ "$status" -ne 0 ]; then
    echo "$t: FAILED after ${execs:-?} executions (exit $status; see $log.txt, artifacts in $art)"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|FUZZ CHECK FAILED|.*runtime error)' "$log.txt" | head -n 5 || true
    failed+=("$t")
  else
    echo "$t: ${execs:-?} executions in ${SECONDS_PER_TARGET} s, no finding (corpus $(ls "$work" | wc -l) inputs)"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found failures in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: ${#TARGETS[@]} targets, no finding"
