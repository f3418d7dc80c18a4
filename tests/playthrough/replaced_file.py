# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""scr.dat replaced by a rename while the game runs (a sync client, a
restore, an editor that saves by a rename), the new file holding other
entries and bytes after its table: the game makes an entry and is closed.
The new file keeps its entries and its bytes, and gains the game's entry in
the place that the entry earns among them."""

import os
import struct

import harness as h


def record(name, score):
    return name.ljust(10).encode() + struct.pack("<h", score)


STARTED_WITH = record("OLD", 20)
REPLACEMENT = (record("OTHER1", 700) + record("OTHER2", 40) + record("OTHER3", 20)
               + bytes(24) + b"after the table")


def scenario(run, args):
    folder = run.copy_stage("replaced")
    score = os.path.join(folder, h.SCORE_FILE)
    with open(score, "wb") as f:
        f.write(STARTED_WITH)
    game = run.start(folder)
    game.find_canvas()

    replacement = os.path.join(folder, "scr.dat.new")
    with open(replacement, "wb") as f:
        f.write(REPLACEMENT)
    os.rename(replacement, score)

    # The game's own table had OLD 20 alone: 31 takes its best place.
    h.enter_ranking(run, game, "ALPHA", place=1, distance=31)
    game.close()
    code = game.wait_exit()
    h.check(code == 0, f"exit status {code}")
    with open(score, "rb") as f:
        data = f.read()
    want = REPLACEMENT[:24] + record("ALPHA", 31) + REPLACEMENT[24:48] + REPLACEMENT[60:]
    h.log(f"scr.dat: {data.hex()}")
    h.check(data == want, f"scr.dat is\n  {data.hex()}\nnot\n  {want.hex()}")


if __name__ == "__main__":
    h.main(scenario, __doc__)
