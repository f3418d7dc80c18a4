# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""Two copies of the game in one folder, each with an entry. The first is
closed and stopped (SIGSTOP) inside its save, just before it writes, with
the file's lock. The second, closed meanwhile, writes nothing over that
lock: it asks the player in a box whether to wait for the file. The first
goes on and writes its table; the player says 待つ (Return) in the
second's box, and the second adds its entry to what the file holds then.
Both entries are kept."""

import os
import signal
import struct

import harness as h

SHIM = os.environ.get("HW_STOP_IN_SAVE", "")


def entry(data, place):
    rec = data[place * 12:place * 12 + 12]
    return rec[:10], struct.unpack("<h", rec[10:12])[0]


def state(game):
    with open(f"/proc/{game.proc.pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def read(score):
    with open(score, "rb") as f:
        return f.read()


def scenario(run, args):
    h.check(os.path.isfile(SHIM), f"HW_STOP_IN_SAVE names no library: {SHIM!r}")
    folder = run.copy_stage("stopped-copy")
    score = os.path.join(folder, h.SCORE_FILE)
    first = run.start(folder, extra_env={"LD_PRELOAD": SHIM})
    first.find_canvas()
    second = run.start(folder)   # opens over the first, at the same place
    second.find_canvas()
    h.check(first.wid != second.wid, "the two copies share one window")

    h.enter_ranking(run, second, "BBBB", distance=31)
    run.display.activate(first.wid)
    h.expect_picture(run, first, "stt.bmp", label="first-copy")
    h.enter_ranking(run, first, "AAAA", distance=32)

    first.close()
    h.wait_until(lambda: state(first) == "T", 10, "the first copy to stop in its save")
    before = read(score)
    h.log(f"scr.dat while the first copy is stopped: {before.hex()}")

    second.close()

    def question():
        h.check(second.proc.poll() is None,
                f"the second copy ended with {second.proc.returncode} without asking: {second.output()}")
        return [w for w in run.display.windows(pid=second.proc.pid) if w != second.wid]
    box = h.wait_until(question, 15, f"the second copy's box titled {h.TITLE}")[0]
    run.save(run.display.screenshot().crop(*run.display.geometry(box)), "lock-box")
    h.check(read(score) == before, f"the second copy wrote over the lock: {read(score).hex()}")

    os.kill(first.proc.pid, signal.SIGCONT)
    h.check(first.wait_exit() == 0, "the first copy did not exit with 0")
    data = read(score)
    h.check(entry(data, 0) == (b"AAAA      ", 32), f"the first copy's table is not whole: {data.hex()}")

    run.display.key(box, "Return")
    h.check(second.wait_exit() == 0, "the second copy did not exit with 0")
    data = read(score)
    h.log(f"scr.dat: {data.hex()}")
    h.check(len(data) == h.TABLE_BYTES, f"scr.dat holds {len(data)} bytes")
    h.check(entry(data, 0) == (b"AAAA      ", 32) and entry(data, 1) == (b"BBBB      ", 31)
            and data[24:] == bytes(36), f"both entries are not kept: {data.hex()}")


if __name__ == "__main__":
    h.main(scenario, __doc__)
