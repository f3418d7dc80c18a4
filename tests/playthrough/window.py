# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The window at start-up: its place and size under the window manager, a
size the player cannot change, the title picture over the whole canvas, and
a close that writes an empty ranking."""

import os
import re

import harness as h

EXPECTED_FRAME = (320, 192, 384, 384)   # half the screen's height, centred
MWM_FUNC_RESIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x2, 0x10, 0x20
MWM_DECOR_MAXIMIZE = 0x40


def size_hints(run, game):
    wid = str(game.wid)
    normal = run.display.run("xprop", "-id", wid, "WM_NORMAL_HINTS")
    sizes = {}
    for kind in ("minimum", "maximum"):
        m = re.search(rf"program \w+ {kind} size: (\d+) by (\d+)", normal)
        h.check(m, f"WM_NORMAL_HINTS has no {kind} size: {normal.strip()}")
        sizes[kind] = (int(m.group(1)), int(m.group(2)))
    motif = run.display.run("xprop", "-id", wid, "_MOTIF_WM_HINTS")
    m = re.search(r"= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)", motif)
    h.check(m, f"no _MOTIF_WM_HINTS: {motif.strip()}")
    flags, functions, decorations = (int(g, 16) for g in m.groups())
    return sizes, flags, functions, decorations


def scenario(run, args):
    folder = run.copy_stage("window")
    game = run.start(folder)

    # The frame as the player sees it: the client plus the frame the window
    # manager announced around it.
    frames = []

    def frame_in_place():
        frames.append(game.outer())
        return frames[-1] == EXPECTED_FRAME and frames[-1]
    try:
        frame = h.wait_until(frame_in_place, 10, "the frame in place")
    except h.Failure:
        raise h.Failure(f"the frame is at {frames[-1]}, not {EXPECTED_FRAME}")
    client = game.client()
    extents = game.extents()
    h.log(f"frame {frame}, client {client}, extents {extents}")
    cx, cy, cw, ch = client
    h.check(extents[2] > 0 and cw < frame[2] and ch < frame[3],
            f"no title bar around the client {client}: the frame announced is {extents}")

    sizes, flags, functions, decorations = size_hints(run, game)
    h.log(f"size hints {sizes}, motif flags {flags:#x} functions {functions:#x} "
          f"decorations {decorations:#x}")
    h.check(sizes["minimum"] == sizes["maximum"] == (cw, ch),
            f"not a fixed size: min {sizes['minimum']}, max {sizes['maximum']}, client {cw}x{ch}")
    h.check(flags & 0x1 and functions & MWM_FUNC_CLOSE and not functions & MWM_FUNC_MAXIMIZE,
            f"the window manager may maximise the window (functions {functions:#x})")
    h.check(not (flags & 0x2 and decorations & MWM_DECOR_MAXIMIZE),
            f"a maximise button is asked for (decorations {decorations:#x})")

    # The canvas: the whole client below the menu bar, with the title picture
    # stretched over it.
    x, y, w, hgt = game.find_canvas()
    h.check((x, w, y + hgt) == (cx, cw, cy + ch),
            f"the canvas {game.canvas} does not fill the client {client} below the menu bar")
    h.check(10 <= y - cy <= 40, f"a menu bar {y - cy} px high")
    shot = h.expect_picture(run, game, "stt.bmp", label="title")
    whole = run.display.screenshot()
    run.save(whole.crop(*frame), "window")
    # Corners and the middle on their own, so that an offset or a border
    # cannot hide in the mean.
    ref = run.reference("stt.bmp", w, hgt)
    s = 40
    for name, (bx, by) in {"top left": (0, 0), "top right": (w - s, 0), "bottom left": (0, hgt - s),
                           "bottom right": (w - s, hgt - s),
                           "middle": (w // 2 - s // 2, hgt // 2 - s // 2)}.items():
        d = h.mean_difference(shot.crop(bx, by, s, s), ref.crop(bx, by, s, s))
        h.check(d <= 10, f"the {name} of the canvas differs from the title picture by {d:.1f}")

    score = game.score_file()
    h.check(os.path.isfile(score), "no scr.dat created at start-up")
    game.close()
    code = game.wait_exit()
    h.check(code == 0, f"the window manager's close gave exit status {code}")
    with open(score, "rb") as f:
        data = f.read()
    h.check(data == bytes(h.TABLE_BYTES),
            f"scr.dat after the close: {len(data)} bytes {data[:h.TABLE_BYTES].hex()}")


if __name__ == "__main__":
    h.main(scenario, __doc__)
