#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# Runs every fuzz target of the game for a bounded time, each from a fresh
# copy of its committed seeds. Fails on any crash, leak, timeout, memory
# blow-up or sanitizer report; the inputs that caused one are kept in
# BUILD_DIR/fuzz-artifacts/<target>/.
#   fuzz/run.sh BUILD_DIR      (FUZZ_SECONDS overrides the 20 s per target)
set -uo pipefail

build=${1:?usage: fuzz/run.sh BUILD_DIR}
build=$(cd "$build" && pwd)
seconds=${FUZZ_SECONDS:-20}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$here/../tests/lsan.supp
export QT_QPA_PLATFORM=offscreen

status=0
for target in score_record picture tune; do
  exe=$build/fuzz/${target}_fuzz
  if [ ! -x "$exe" ]; then
    echo "!! $target: $exe is missing (configure with CC=clang CXX=clang++ -DHW_FUZZ=ON)"
    status=1
    continue
  fi
  corpus=$work/$target
  artifacts=$build/fuzz-artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  cp "$here/corpus/$target"/* "$corpus/"
  log=$work/$target.log
  echo "== $target: ${seconds} s from $(ls "$here/corpus/$target" | wc -l) seeds"
  "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1
  rc=$?
  grep -E '^#[0-9]+ +DONE|^Done|^stat::number_of_executed_units|^stat::peak_rss_mb' "$log"
  if [ $rc -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|^SUMMARY: ' "$log"; then
    echo "!! $target failed (exit $rc):"
    grep -m1 -A40 -E 'ERROR: |runtime error:|==[0-9]+== ' "$log" || tail -n 40 "$log"
    cp "$log" "$artifacts/"
    status=1
  else
    echo "ok $target"
  fi
done
exit $status
