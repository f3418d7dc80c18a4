# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The X connection lost: the game's X server killed (as when an ssh -X link
drops). Qt ends the program then without its shutdown; the table must be
written all the same: the entry just made, or the empty table of a first
start."""

import os
import struct

import harness as h

# (case, make an entry first?)
CASES = [
    ("first-start", False),
    ("after-an-entry", True),
]


def run_case(run, name, entry):
    h.log(f"case {name}")
    folder = run.copy_stage(name)
    score = os.path.join(folder, h.SCORE_FILE)
    game = run.start(folder)
    game.find_canvas()
    h.check(os.path.getsize(score) == 0, "scr.dat was not created empty at start-up")
    if entry:
        h.enter_ranking(run, game, "XLOST")
    else:
        h.expect_picture(run, game, "stt.bmp")
    h.end_process(run.display.xvfb)
    code = game.wait_exit()
    h.log(f"{name}: the game said: {game.output()[-300:]}")
    h.check(code not in (0, None) and code > 0, f"{name}: exit status {code} after losing the X server")
    with open(score, "rb") as f:
        data = f.read()
    h.check(len(data) == h.TABLE_BYTES, f"{name}: scr.dat holds {len(data)} bytes, not a whole table")
    if entry:
        got_name, got_score = data[:10], struct.unpack("<h", data[10:12])[0]
        h.check(got_name == b"XLOST     " and got_score >= 31 and data[12:] == bytes(48),
                f"{name}: the entry is not in scr.dat: {data.hex()}")
    else:
        h.check(data == bytes(h.TABLE_BYTES), f"{name}: scr.dat is {data.hex()}")
    run.new_display()


def scenario(run, args):
    h.run_cases(args, CASES, lambda *case: run_case(run, *case))


if __name__ == "__main__":
    h.main(scenario, __doc__)
