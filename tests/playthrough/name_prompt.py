# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""A long flight that enters the ranking: 無限モード ticked from the menu, a
flight past distance 30 held level by the player's wing beats, the fall to
the bottom, the click that starts the new game, the name prompt titled 1位,
a typed name, and the score file's bytes after the window closes.

--case typed: the prompt opened by a click, HOSHI typed and Return.
--case keys-on: the keys of a player who plays by the space bar and goes on
pressing: the space bar held through the fall and the death, let go there
(the page stays), pressed again with Return held down as the prompt opens
(Return's repeats do not close it), three presses of the space bar in the
field, then Bob and Return: the name saved is Bob."""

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


def saved_entry(folder, name, distance):
    with open(os.path.join(folder, h.SCORE_FILE), "rb") as f:
        data = f.read()
    expected = name.encode("ascii").ljust(10, b" ") + struct.pack("<h", distance) + bytes(48)
    h.check(data == expected, f"scr.dat is\n  {data.hex()}\nnot\n  {expected.hex()}")


def typed_case(run, _args):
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
    saved_entry(folder, NAME, 1 + BEATS // 2)


def keys_on_case(run, _args):
    folder = run.copy_stage("name-prompt-keys")
    game = run.start(folder)
    game.find_canvas()
    h.tick_infinite_mode(run, game)
    game.click_canvas(0.5, 0.5)
    h.expect_picture(run, game, "open0.bmp")
    game.click_canvas(0.5, 0.6)
    h.expect_picture(run, game, "open1.bmp")
    game.click_canvas(0.5, 0.7)
    fly_level(game, time.monotonic(), BEATS)
    run.display.activate(game.wid)

    def keys(*args):
        run.display.run("xdotool", *args)

    # The space bar held down from the last beat on: one press, however
    # long it repeats, while he falls; let go on the death page, it turns
    # nothing.
    keys("keydown", "space")
    wait_for_words(run, game, death_words, 3, 20, "the death words with the space bar held")
    time.sleep(1.0)
    keys("keyup", "space")
    time.sleep(0.5)
    wait_for_words(run, game, death_words, 3, 5, "the death words after the space bar was let go",
                   label="death-after-release")
    h.check(not run.display.windows(PROMPT_TITLE), "letting go of the held space bar opened the name prompt")

    # Pressed again, with Return held down beside it: the prompt opens as
    # the space bar is let go, with Return still down.
    keys("keydown", "space")
    keys("keydown", "Return")
    keys("keyup", "space")
    prompt = h.wait_until(lambda: run.display.windows(PROMPT_TITLE), 10, f"the name prompt titled {PROMPT_TITLE}")[0]
    run.display.activate(prompt)
    time.sleep(1.5)   # Return's repeats reach the box
    h.check(run.display.windows(PROMPT_TITLE), "Return held down from before the prompt closed it")
    keys("keyup", "Return")
    keys("key", "--delay", "150", "space", "space", "space")
    keys("type", "--delay", "60", "Bob")
    keys("key", "Return")
    h.wait_until(lambda: not run.display.windows(PROMPT_TITLE), 10, "the name prompt to close")
    h.expect_picture(run, game, "stt.bmp", label="title-after-prompt")
    game.close()
    h.check(game.wait_exit() == 0, "closing after the entry did not exit with 0")
    saved_entry(folder, "Bob", 1 + BEATS // 2)


def scenario(run, args):
    h.run_cases(args, [("typed", typed_case), ("keys-on", keys_on_case)], lambda _name, fn: fn(run, args))


if __name__ == "__main__":
    h.main(scenario, __doc__)
