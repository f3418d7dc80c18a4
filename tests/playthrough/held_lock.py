# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""Another program keeps scr.dat's lock (`flock scr.dat sleep 600`, as a
backup tool or a copy of the game that hangs would): the game still shows
its window and closes with 0, and with no entry of its own to keep it
writes nothing over the other program's lock: the file keeps its bytes.
The lock held alone from before the start, a lock shared by readers taken
after the start, and SIGTERM while the game waits for the lock at
start-up."""

import fcntl
import os
import signal
import struct

import harness as h

# A table of one entry, shorter than a whole table: a save makes it 60 bytes.
PREPARED = b"ABC       " + struct.pack("<h", 120)
SAVED = PREPARED + bytes(h.TABLE_BYTES - len(PREPARED))


def hold_lock(score, shared):
    """Starts flock(1) holding the file's lock and waits until it does."""
    holder = h.spawn(["flock", "--shared" if shared else "--exclusive", score, "sleep", "600"])

    def taken():
        h.check(holder.poll() is None, f"flock ended with {holder.returncode}")
        with open(score, "rb") as f:
            try:
                fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                return True
            fcntl.flock(f, fcntl.LOCK_UN)
            return False
    h.wait_until(taken, 10, "flock to take the lock")
    return holder


def opened(game, path):
    """Whether the game's process has `path` open."""
    fds = f"/proc/{game.proc.pid}/fd"
    h.check(game.proc.poll() is None, f"the game exited ({game.proc.returncode}): {game.output()}")
    for fd in os.listdir(fds):
        try:
            if os.readlink(os.path.join(fds, fd)) == path:
                return True
        except FileNotFoundError:
            pass
    return False


def check_kept(name, score, holder):
    h.check(holder.poll() is None, f"{name}: flock let go of the lock")
    with open(score, "rb") as f:
        data = f.read()
    h.check(data == PREPARED, f"{name}: scr.dat is\n  {data.hex()}\nnot\n  {PREPARED.hex()}")


def prepared_copy(run, name):
    """A copy of the game whose scr.dat holds the prepared table."""
    folder = run.copy_stage(name)
    score = os.path.join(folder, h.SCORE_FILE)
    with open(score, "wb") as f:
        f.write(PREPARED)
    return folder, score


def closed_and_kept(game, name, score, holder):
    """Closes the game as a player does; the file must be as it was."""
    game.close()
    code = game.wait_exit()
    h.check(code == 0, f"{name}: exit status {code}")
    check_kept(name, score, holder)
    h.end_process(holder)


def held_at_start(run, name):
    folder, score = prepared_copy(run, name)
    holder = hold_lock(score, shared=False)
    game = run.start(folder)
    game.find_canvas()
    h.expect_picture(run, game, "stt.bmp")
    closed_and_kept(game, name, score, holder)


def shared_after_start(run, name):
    folder, score = prepared_copy(run, name)
    game = run.start(folder)
    game.find_canvas()
    holder = hold_lock(score, shared=True)
    closed_and_kept(game, name, score, holder)


def sigterm_while_waiting(run, name):
    folder, score = prepared_copy(run, name)
    holder = hold_lock(score, shared=False)
    game = h.Game(run, folder)
    # The game opens the file, then asks for its lock, before its window shows.
    h.wait_until(lambda: opened(game, score), 20, "the game to open scr.dat")
    game.send(signal.SIGTERM)
    code = game.wait_exit()
    h.check(code == 0, f"{name}: exit status {code}")
    check_kept(name, score, holder)
    h.end_process(holder)


CASES = [
    ("held-at-start", held_at_start),
    ("shared-after-start", shared_after_start),
    ("sigterm-while-waiting", sigterm_while_waiting),
]


def scenario(run, args):
    h.run_cases(args, CASES, lambda name, case: (h.log(f"case {name}"), case(run, name)))


if __name__ == "__main__":
    h.main(scenario, __doc__)
