# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""Bursts of quit signals (SIGTERM, SIGHUP and SIGINT in turn, as fast as
they can be sent): at the idle title, while the close waits for a lock that
another program holds, and while the start-up waits for it. Each time the
game ends through its own close with status 0, and a table it could write
is written whole."""

import os
import signal

import harness as h
import held_lock

MIX = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)
# The socket between the handler and the event loop holds a few hundred
# wake-ups; this is well beyond that.
BURST = 2000
NANOSLEEP_CALLS = ("35", "230")   # nanosleep, clock_nanosleep (x86-64)


def burst(game, count):
    pid = game.proc.pid
    for i in range(count):
        try:
            os.kill(pid, MIX[i % len(MIX)])
        except ProcessLookupError:
            return


def pausing_for_the_lock(game):
    """Whether the game's event thread is in one of the pauses between two
    tries for the lock (its event loop waits in poll, never in a sleep)."""
    h.check(game.proc.poll() is None, f"the game exited ({game.proc.returncode}): {game.output()}")
    try:
        with open(f"/proc/{game.proc.pid}/syscall") as f:
            return f.read().split()[0] in NANOSLEEP_CALLS
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False


def ends_with_zero(name, game, timeout=20):
    code = game.wait_exit(timeout)
    h.check(code == 0, f"{name}: exit status {code}: {game.output()}")


def at_title(run, name):
    folder, score = held_lock.prepared_copy(run, name)
    game = run.start(folder)
    game.find_canvas()
    h.expect_picture(run, game, "stt.bmp")
    burst(game, BURST)
    ends_with_zero(name, game)
    with open(score, "rb") as f:
        data = f.read()
    h.check(data == held_lock.SAVED, f"{name}: scr.dat is\n  {data.hex()}\nnot\n  {held_lock.SAVED.hex()}")


def in_the_close(run, name):
    folder, score = held_lock.prepared_copy(run, name)
    game = run.start(folder)
    game.find_canvas()
    holder = held_lock.hold_lock(score, shared=True)
    game.close()
    h.wait_until(lambda: pausing_for_the_lock(game), 10, "the close to wait for the lock")
    burst(game, BURST)
    ends_with_zero(name, game)
    h.end_process(holder)


def at_start(run, name):
    folder, score = held_lock.prepared_copy(run, name)
    holder = held_lock.hold_lock(score, shared=False)
    game = h.Game(run, folder)
    h.wait_until(lambda: pausing_for_the_lock(game), 20, "the start-up to wait for the lock")
    burst(game, BURST)
    ends_with_zero(name, game)
    h.end_process(holder)


CASES = [
    ("at-title", at_title),
    ("in-the-close", in_the_close),
    ("at-start", at_start),
]


def scenario(run, args):
    h.run_cases(args, CASES, lambda name, case: (h.log(f"case {name}"), case(run, name)))


if __name__ == "__main__":
    h.main(scenario, __doc__)
