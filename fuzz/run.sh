#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# Runs every fuzz target of the game from its committed seeds. Fails on any
# crash, leak, timeout, memory blow-up or sanitizer report; the inputs that
# caused one are kept in BUILD_DIR/fuzz-artifacts/<target>/.
#
#   fuzz/run.sh BUILD_DIR
#       The check: each target one after the other, with its own fixed seed
#       and a fixed number of inputs, so that the same commit always does the
#       same work and gives the same result, on any machine, however loaded.
#   fuzz/run.sh --long MINUTES BUILD_DIR
#       Exploring: all the targets at once, each for MINUTES with a random
#       seed. Whatever it finds is mended, and its input added to the seeds
#       (fuzz/make_corpus.py).
set -uo pipefail

usage() {
  echo "usage: fuzz/run.sh BUILD_DIR | fuzz/run.sh --long MINUTES BUILD_DIR" >&2
  exit 2
}

long_minutes=
if [ "${1:-}" = --long ]; then
  [ $# -eq 3 ] || usage
  long_minutes=$2
  case $long_minutes in '' | *[!0-9]* | 0) usage ;; esac
  shift 2
fi
[ $# -eq 1 ] || usage
build=$(cd "$1" && pwd) || usage
here=$(cd "$(dirname "$0")" && pwd)

targets=(score_record picture tune catalogue)
# The check's seed and number of inputs per target. The tune target is slow
# by nature (a tune at a rate no device plays is resampled whole), so it
# gets fewer inputs; each count takes well under a minute on a busy machine.
declare -A seed=([score_record]=1 [picture]=2 [tune]=3 [catalogue]=4)
declare -A runs=([score_record]=40000 [picture]=20000 [tune]=1500 [catalogue]=4000)
# The longest input; a catalogue is some 22 KB.
declare -A max_len=([score_record]=4096 [picture]=4096 [tune]=4096 [catalogue]=32768)

status=0
for target in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/${target}_fuzz" ]; then
    echo "!! $target: $build/fuzz/${target}_fuzz is missing (configure with CC=clang CXX=clang++ -DHW_FUZZ=ON)"
    status=1
  fi
done
[ $status -eq 0 ] || exit $status

# What the fuzzer keeps depends on the coverage of each input, and the same
# input must always cover the same. Qt's code compares addresses, which move
# with the address space's randomisation (off for the check) and with the
# length of the program's arguments and environment: each target runs in a
# folder of its own, whose path is always as long, with its seeds copied
# beside it, named relative to it, in a fixed environment.
work=$(mktemp -d /tmp/hw-fuzz.XXXXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$here/../tests/lsan.supp" "$work/lsan.supp"
fixed_addresses=(setarch -R)
if [ -z "$long_minutes" ] && ! setarch -R true 2>/dev/null; then
  echo "!! setarch -R is refused here: addresses move, and a run may differ from the last"
  fixed_addresses=()
fi

# Qt's image scaling shares its work out over as many threads as there are
# processors, which changes what the picture target covers from one machine
# (and one run) to the next: the check runs on one processor, the first this
# script may use, wherever it runs.
one_processor=()
if [ -z "$long_minutes" ]; then
  cpu=$(taskset -pc $$ 2>/dev/null | sed -E 's/.*: *//; s/[-,].*//')
  if [ -n "$cpu" ] && taskset -c "$cpu" true 2>/dev/null; then
    one_processor=(taskset -c "$cpu")
  else
    echo "!! taskset is refused here: the picture target may differ from the last run"
  fi
fi

declare -A pids
# Starts one target in the background; its log is $work/<target>.log.
start() {
  local target=$1
  local dir=$work/$target
  mkdir -p "$dir/seeds" "$dir/corpus" "$dir/artifacts"
  cp "$here/corpus/$target"/* "$dir/seeds/"
  ln -s "$build/fuzz/${target}_fuzz" "$dir/fuzzer"
  # One by one, in a fixed order: the order a folder lists its files in
  # differs between file systems, and would change what the fuzzer keeps.
  local seeds
  seeds=$(cd "$dir/seeds" && LC_ALL=C ls | sed 's|^|seeds/|' | paste -sd,)
  local -a how run=()
  if [ -n "$long_minutes" ]; then
    how=(-max_total_time=$((long_minutes * 60)))
  else
    # A leak is looked for when the run ends (by LeakSanitizer), not after
    # each input: a thread of Qt's may free an input's memory a moment late.
    how=(-seed="${seed[$target]}" -runs="${runs[$target]}" -reload=0 -detect_leaks=0)
    run=("${one_processor[@]}" "${fixed_addresses[@]}")
  fi
  (cd "$dir" && exec env -i HOME="$work" QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 LSAN_OPTIONS=suppressions="$work/lsan.supp" \
    "${run[@]}" ./fuzzer "${how[@]}" -max_len="${max_len[$target]}" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix=artifacts/ -seed_inputs="$seeds" corpus) >"$work/$target.log" 2>&1 &
  pids[$target]=$!
}

# Judges one target once it has ended; prints what does not depend on the
# machine (in the check) or everything worth quoting (exploring).
judge() {
  local target=$1 rc=$2
  local log=$work/$target.log artifacts=$build/fuzz-artifacts/$target
  if [ -n "$long_minutes" ]; then
    grep -m1 -E '^INFO: Seed: ' "$log"
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$log"
  else
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | sed -E 's/[[:space:]]+exec\/s:.*//; s/[[:space:]]+/ /g'
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$log"
  fi
  if [ "$rc" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|^SUMMARY: ' "$log"; then
    echo "!! $target failed (exit $rc):"
    grep -m1 -B3 -A40 -E 'ERROR: |runtime error:|==[0-9]+== ' "$log" || tail -n 40 "$log"
    mkdir -p "$artifacts"
    cp "$log" "$artifacts/"
    local found
    found=$(cd "$work/$target/artifacts" && ls)
    if [ -n "$found" ]; then
      cp "$work/$target/artifacts"/* "$artifacts/"
      echo "   the input is kept in $artifacts/: $(echo $found)"
    fi
    return 1
  fi
  echo "ok $target"
}

if [ -n "$long_minutes" ]; then
  echo "== exploring: ${targets[*]} at once, $long_minutes min each, random seeds"
  for target in "${targets[@]}"; do
    start "$target"
  done
  for target in "${targets[@]}"; do
    wait "${pids[$target]}"
    rc=$?
    echo "== $target"
    judge "$target" $rc || status=1
  done
else
  for target in "${targets[@]}"; do
    echo "== $target: seed ${seed[$target]}, ${runs[$target]} inputs from $(ls "$here/corpus/$target" | wc -l) seeds"
    start "$target"
    wait "${pids[$target]}"
    rc=$?
    judge "$target" $rc || status=1
  done
fi
exit $status
