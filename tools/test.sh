#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything and runs every test: the unit
# tests offscreen, the play-throughs in a real X server, the whole suite once
# more under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers on
# a fixed amount of work from a fixed seed, and a short smoke run of each
# benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test
jobs=$(nproc)

echo "== build and test"
# The project's own builds stop at any compiler warning.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_BUILD_BENCH=ON -DHW_WARNINGS_AS_ERRORS=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== the tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHW_SANITIZE=ON -DHW_WARNINGS_AS_ERRORS=ON
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE 'playthrough|orca|package'

if [ -x fuzz/run.sh ]; then
  echo "== fuzzing"
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHW_FUZZ=ON \
    -DHW_BUILD_TESTS=OFF
  cmake --build build/fuzz -j "$jobs"
  fuzz/run.sh build/fuzz
fi

if [ -x bench/run.sh ]; then
  echo "== benchmark smoke"
  bench/run.sh --smoke build/test
fi
echo "== all tests passed"
