# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The score file beside the program: a table that is there survives a game
byte for byte (bytes after the table too), and the table is written on every
way out: the window manager's close, SIGTERM during a flight, SIGTERM while
the ranking box is open."""

import os
import signal
import struct
import time

import harness as h

RANKING_MENU = 3        # メニュウ, オプション, 初期化スタート, ランキング
LONG_AGO = 978307200    # 2001-01-01: a table written by this run is newer


def record(name_bytes, score):
    assert len(name_bytes) == 10
    return name_bytes + struct.pack("<h", score)


# Names the table keeps as they are: ASCII, half-width kana, kanji mixed with
# kana, a place never filled (NUL bytes), the yen/backslash and tilde bytes;
# scores at both ends of the 16-bit range.
PREPARED = (record(b"ABC" + b" " * 7, 120)
            + record(b"\xb1\xb2\xb3\xb4\xb5" + b" " * 5, -2)
            + record(b"\x8a\xbf\x8e\x9a\xc3\xbd\xc4" + b" " * 3, 30000)
            + record(bytes(10), 32767)
            + record(b"~\\!#$%&()=", -32768)
            + bytes(range(0xf0, 0xfa)))   # 10 bytes that are no part of the table


def ranking_box(run, game):
    game.display.click(*game.menu_captions()[RANKING_MENU])
    boxes = h.wait_until(game.other_windows, 10, f"the ranking box titled {h.TITLE}")
    x, y, w, hgt = run.display.geometry(boxes[0])
    run.save(run.display.screenshot().crop(x, y, w, hgt), "ranking-box")
    h.check(game.proc.poll() is None, "the game ended when the ranking box opened")


# (case, prepared table?, what is shown when the game is stopped, how it stops)
CASES = [
    ("close-at-title", True, "title", "close"),
    ("sigterm-in-flight", True, "flight", "sigterm"),
    ("sigterm-with-ranking-box", False, "ranking box", "sigterm"),
]


def run_case(run, name, prepared, shown, stop):
    h.log(f"case {name}")
    folder = run.copy_stage(name)
    score = os.path.join(folder, h.SCORE_FILE)
    if prepared:
        with open(score, "wb") as f:
            f.write(PREPARED)
        os.utime(score, (LONG_AGO, LONG_AGO))
    game = run.start(folder)
    game.find_canvas()
    if not prepared:
        h.check(os.path.isfile(score) and os.path.getsize(score) == 0,
                "scr.dat was not created empty at start-up")
        os.utime(score, (LONG_AGO, LONG_AGO))
    elif os.stat(score).st_mtime != LONG_AGO:
        raise h.Failure("scr.dat was written at start-up")

    if shown == "flight":
        h.start_flight(run, game)
    elif shown == "ranking box":
        ranking_box(run, game)
    else:
        h.expect_picture(run, game, "stt.bmp")

    if stop == "sigterm":
        game.send(signal.SIGTERM)
    else:
        game.close()
    code = game.wait_exit()
    h.check(code == 0, f"{name}: exit status {code}")
    with open(score, "rb") as f:
        data = f.read()
    expected = PREPARED if prepared else bytes(h.TABLE_BYTES)
    h.check(data == expected, f"{name}: scr.dat is\n  {data.hex()}\nnot\n  {expected.hex()}")
    h.check(os.stat(score).st_mtime > time.time() - 120, f"{name}: the table was not written")


def scenario(run, args):
    h.run_cases(args, CASES, lambda *case: run_case(run, *case))


if __name__ == "__main__":
    h.main(scenario, __doc__)
