#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""Wakeups of a running program: the context switches of each of its
threads, counted from /proc over a span of time.

    bench/wakeups.py PID SECONDS [--threads]

Prints `wakeups_per_s TOTAL` (all threads, voluntary and involuntary) and,
with --threads, one `thread NAME PER_S` line per thread that woke at all.
Threads that start or end during the span count from when they are seen."""

import os
import sys
import time


def switches(pid):
    """{(tid, name): count} over the live threads of pid."""
    counts = {}
    base = f"/proc/{pid}/task"
    for tid in os.listdir(base):
        try:
            with open(f"{base}/{tid}/status") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
        except OSError:
            continue  # the thread ended meanwhile
        n = int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])
        counts[(tid, fields["Name"].strip())] = n
    return counts


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    pid, seconds = int(sys.argv[1]), float(sys.argv[2])
    before = switches(pid)
    start = time.monotonic()
    time.sleep(seconds)
    after = switches(pid)
    span = time.monotonic() - start
    per_thread = {key: (n - before.get(key, 0)) / span for key, n in after.items()}
    print(f"wakeups_per_s {sum(per_thread.values()):.1f}")
    if "--threads" in sys.argv:
        for (tid, name), rate in sorted(per_thread.items(), key=lambda kv: -kv[1]):
            if rate > 0:
                print(f"thread {name}[{tid}] {rate:.1f}")


if __name__ == "__main__":
    main()
