# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""A story picture missing from the program folder: the click that needs it
brings an error box, confirming it ends the game with a failure status, and
the ranking is written all the same."""

import os

import harness as h


def scenario(run, args):
    folder = run.copy_stage("no-open0")
    os.remove(os.path.join(folder, "open0.bmp"))
    game = run.start(folder)
    game.find_canvas()
    h.expect_picture(run, game, "stt.bmp")
    h.check(not game.other_windows(), "a box is open before the click")

    game.click_canvas(0.5, 0.5)
    boxes = h.wait_until(game.other_windows, 10, f"an error box titled {h.TITLE}")
    box = boxes[0]
    run.save(run.display.screenshot().crop(*run.display.geometry(box)), "error-box")
    h.check(game.proc.poll() is None, "the game ended before the box was confirmed")

    run.display.key(box, "Return")
    code = game.wait_exit()
    h.check(code != 0, "the game ended with status 0 after a missing picture")
    score = game.score_file()
    h.check(os.path.isfile(score), "no scr.dat after the error")
    with open(score, "rb") as f:
        data = f.read()
    h.check(data == bytes(h.TABLE_BYTES), f"scr.dat after the error: {len(data)} bytes {data.hex()}")


if __name__ == "__main__":
    h.main(scenario, __doc__)
