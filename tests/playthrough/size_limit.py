# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""A limit on the size of files (`prlimit --fsize=50`) below the 60 bytes
of a whole table, with a scr.dat of three records (36 bytes): the save at
the close cannot write the table. The game is not killed in the middle of
it: it puts the file's 36 bytes back, says so in its error box, and ends
with a failure status once the box is confirmed."""

import os
import struct

import harness as h

LIMIT = 50
PREPARED = b"".join(name.ljust(10).encode() + struct.pack("<h", score)
                    for name, score in (("ALPHA", 300), ("BRAVO", 200), ("CHARLIE", 100)))


def scenario(run, args):
    folder = run.copy_stage("size-limit")
    score = os.path.join(folder, h.SCORE_FILE)
    with open(score, "wb") as f:
        f.write(PREPARED)
    game = run.start(folder, wrapper=["prlimit", f"--fsize={LIMIT}", "--"])
    game.find_canvas()
    h.expect_picture(run, game, "stt.bmp")
    h.check(not game.other_windows(), "a box is open before the close")

    game.close()

    def box():
        h.check(game.proc.poll() is None, f"the game ended with {game.proc.returncode} before its box")
        return game.other_windows()
    boxes = h.wait_until(box, 10, f"an error box titled {h.TITLE}")
    run.save(run.display.screenshot().crop(*run.display.geometry(boxes[0])), "error-box")
    h.check(game.proc.poll() is None, "the game ended before the box was confirmed")
    with open(score, "rb") as f:
        data = f.read()
    h.check(data == PREPARED, f"scr.dat under the box: {len(data)} bytes {data.hex()}")

    run.display.key(boxes[0], "Return")
    code = game.wait_exit()
    h.check(code == 1, f"the game ended with status {code}, not 1: {game.output()}")
    with open(score, "rb") as f:
        data = f.read()
    h.check(data == PREPARED, f"scr.dat after the close: {len(data)} bytes {data.hex()}")


if __name__ == "__main__":
    h.main(scenario, __doc__)
