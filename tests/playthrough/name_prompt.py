# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""A long flight that enters the ranking: 無限モード ticked from the menu, a
flight past distance 30 held level by the player's wing beats, the fall to
the bottom, the click that starts the new game, the name prompt titled 1位,
a typed name, and the score file's bytes after the window closes."""

import os
import struct
import time

import harness as h
from death import death_words, wait_for_words

OPTIONS_MENU = 1        # メニュウ, オプション, 初期化スタート, ランキング
INFINITE_ITEM = 1       # ＢＧＭ, 無限モード, 背景効果
BEATS = 62              # two beats a unit from distance 1: a flight of 32
NAME = "HOSHI"
PROMPT_TITLE = "1位"


def fly_level(game, started, beats):
    """One wing beat (+3) after every third gravity tick (-1 each) keeps the
    hero level. The beats alternate between two points 20 % of the canvas
    apart, so that no two make a double click (which would count once)."""
    ticks = h.tick_times(3 * beats + 1)
    points = [game.canvas_point(0.4, 0.5), game.canvas_point(0.6, 0.5)]
    late = 0.0
    for n in range(beats):
        # Halfway between the third tick and the next one.
        due = started + (ticks[3 * n + 2] + ticks[3 * n + 3]) / 2
        wait = due - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        else:
            late = max(late, -wait)
        game.display.click(*points[n % 2])
    h.log(f"{beats} wing beats, at most {late * 1000:.0f} ms late")


def scenario(run, args):
    folder = run.copy_stage("name-prompt")
    game = run.start(folder)
    game.find_canvas()

    popup = game.open_menu(OPTIONS_MENU)
    items = game.menu_items(popup)
    h.check(len(items) == 5, f"the オプション drop-down shows {len(items)} items, not 5")
    run.display.click(*items[INFINITE_ITEM])

    h.expect_picture(run, game, "stt.bmp", label="menu-closed")
    game.click_canvas(0.5, 0.5)
    h.expect_picture(run, game, "open0.bmp")
    game.click_canvas(0.5, 0.6)
    h.expect_picture(run, game, "open1.bmp")
    game.click_canvas(0.5, 0.7)
    started = time.monotonic()
    fly_level(game, started, BEATS)
    flown = time.monotonic() - started
    h.check(game.proc.poll() is None, "the game ended during the flight")

    # Left alone now, he sinks from about the middle to the bottom.
    wait_for_words(run, game, death_words, 3, 20, "the death words after the last wing beat")
    h.log(f"the flight lasted {time.monotonic() - started:.1f} s, {flown:.1f} s of it with wing beats")
    h.check(time.monotonic() - started > flown + 2,
            "he fell at once after the last beat: the wing beats did not keep him up")

    # The click on the death page starts the new game, which asks for a name.
    game.click_canvas(0.5, 0.5)
    prompts = h.wait_until(lambda: run.display.windows(PROMPT_TITLE), 10,
                           f"the name prompt titled {PROMPT_TITLE}")
    prompt = prompts[0]
    x, y, w, hgt = run.display.geometry(prompt)
    run.save(run.display.screenshot().crop(x, y, w, hgt), "name-prompt")
    run.display.activate(prompt)
    run.display.run("xdotool", "type", "--delay", "60", NAME)
    run.display.run("xdotool", "key", "--clearmodifiers", "Return")
    h.wait_until(lambda: not run.display.windows(PROMPT_TITLE), 10, "the name prompt to close")
    h.expect_picture(run, game, "stt.bmp", label="title-after-prompt")

    game.close()
    h.check(game.wait_exit() == 0, "closing after the entry did not exit with 0")
    with open(os.path.join(folder, h.SCORE_FILE), "rb") as f:
        data = f.read()
    distance = 1 + BEATS // 2
    expected = NAME.encode("ascii").ljust(10, b" ") + struct.pack("<h", distance) + bytes(48)
    h.check(data == expected, f"scr.dat is\n  {data.hex()}\nnot\n  {expected.hex()}")


if __name__ == "__main__":
    h.main(scenario, __doc__)
