# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The game's window destroyed by another X client (xdotool windowclose):
no close comes, the window is just gone. That is the end of the game as the
end of its X connection is: the table written whole (a prepared one kept, an
entry just earned in it), exit status 0, within a few seconds."""

import os
import struct
import time

import harness as h

PREPARED = b"".join(name.ljust(10).encode() + struct.pack("<h", score)
                    for name, score in (("AOI", 900), ("KAI", 500), ("MIO", 300), ("REN", 120), ("SORA", 40)))

# (case, earn an entry first?)
CASES = [
    ("mid-flight", False),
    ("after-an-entry", True),
]


def run_case(run, name, entry):
    h.log(f"case {name}")
    folder = run.copy_stage(name)
    score = os.path.join(folder, h.SCORE_FILE)
    if not entry:
        with open(score, "wb") as f:
            f.write(PREPARED)
    game = run.start(folder)
    game.find_canvas()
    if entry:
        h.enter_ranking(run, game, "GONE")
    h.start_flight(run, game)
    run.display.run("xdotool", "windowclose", str(game.wid))
    closed = time.monotonic()
    code = game.wait_exit(timeout=10)
    h.log(f"{name}: gone after {time.monotonic() - closed:.2f} s; the game said: {game.output()[-300:]}")
    h.check(code == 0, f"{name}: exit status {code} after its window was destroyed")
    with open(score, "rb") as f:
        data = f.read()
    if entry:
        got_name, got_score = data[:10], struct.unpack("<h", data[10:12])[0]
        h.check(len(data) == h.TABLE_BYTES and got_name == b"GONE      " and got_score >= 31
                and data[12:] == bytes(48), f"{name}: the entry is not in scr.dat: {data.hex()}")
    else:
        h.check(data == PREPARED, f"{name}: scr.dat is {data.hex()}, not the table it held")
    run.new_display()


def scenario(run, args):
    h.run_cases(args, CASES, lambda *case: run_case(run, *case))


if __name__ == "__main__":
    h.main(scenario, __doc__)
