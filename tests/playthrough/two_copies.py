# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""Two copies of the game started from one folder, on one display: both
read the table, each makes an entry, one is closed after the other. The
score file keeps both entries, not only the last one's."""

import os
import struct

import harness as h


def entry(data, place):
    rec = data[place * 12:place * 12 + 12]
    return rec[:10], struct.unpack("<h", rec[10:12])[0]


def scenario(run, args):
    folder = run.copy_stage("two-copies")
    score = os.path.join(folder, h.SCORE_FILE)
    first = run.start(folder)
    first.find_canvas()
    second = run.start(folder)   # opens over the first, at the same place
    second.find_canvas()
    h.check(first.wid != second.wid, "the two copies share one window")

    # The copy on top flies first and is closed with its entry.
    h.enter_ranking(run, second, "BRAVO", distance=31)
    second.close()
    h.check(second.wait_exit() == 0, "the second copy did not exit with 0")
    with open(score, "rb") as f:
        h.check(entry(f.read(), 0) == (b"BRAVO     ", 31), "the second copy's entry was not written")

    # The first copy still holds the table it read at start-up: empty.
    h.expect_picture(run, first, "stt.bmp", label="first-copy")
    h.enter_ranking(run, first, "ALPHA", distance=32)
    first.close()
    h.check(first.wait_exit() == 0, "the first copy did not exit with 0")
    with open(score, "rb") as f:
        data = f.read()
    h.log(f"scr.dat: {data.hex()}")
    h.check(len(data) == h.TABLE_BYTES, f"scr.dat holds {len(data)} bytes")
    h.check(entry(data, 0) == (b"ALPHA     ", 32) and entry(data, 1) == (b"BRAVO     ", 31)
            and data[24:] == bytes(36), f"both entries are not kept: {data.hex()}")


if __name__ == "__main__":
    h.main(scenario, __doc__)
