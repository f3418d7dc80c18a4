# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The stars of a flight: with 背景効果 ticked, coloured discs twinkle in the
sky; unticked from the オプション menu before the flight, the sky stays
black."""

import harness as h

OPTIONS_MENU = 1        # メニュウ, オプション, 初期化スタート, ランキング
BACKGROUND_ITEM = 2     # ＢＧＭ, 無限モード, 背景効果


def coloured_sky(canvas):
    """Positions of coloured pixels right of the hero's tenth."""
    left = int(canvas.width * 0.1) + 3
    return frozenset((x, y) for x, y, p in canvas.pixels(left, 0) if h.is_coloured(p))


def scenario(run, args):
    # Ticked (as at start-up): coloured pixels that change within 200 ms.
    game = run.start(run.copy_stage("stars-on"))
    game.find_canvas()
    h.start_flight(run, game)
    shots = [game.canvas_shot()]
    tries = []

    def twinkled():
        shots.append(game.canvas_shot())
        a, b = coloured_sky(shots[-2]), coloured_sky(shots[-1])
        tries.append((len(a), len(b), len(a ^ b)))
        return a and b and a != b
    try:
        h.wait_until(twinkled, 5, "coloured stars that change during the flight", interval=0.1)
    finally:
        h.log(f"coloured sky pixels in successive screenshots (first, second, changed): {tries[-10:]}")
        run.save(shots[-2], "stars-first")
        run.save(shots[-1], "stars-second")
    game.close()
    h.check(game.wait_exit() == 0, "closing during the flight did not exit with 0")

    # Unticked before the flight: nothing but black right of the hero.
    game = run.start(run.copy_stage("stars-off"))
    game.find_canvas()
    popup = game.open_menu(OPTIONS_MENU)
    items = game.menu_items(popup)
    h.log(f"オプション drop-down {popup}, items at {items}")
    run.save(run.display.screenshot().crop(*game.outer()), "options-menu")
    h.check(len(items) == 5, f"the オプション drop-down shows {len(items)} items, not 5")
    run.display.click(*items[BACKGROUND_ITEM])
    h.expect_picture(run, game, "stt.bmp", label="menu-closed")
    h.start_flight(run, game)
    left = int(game.canvas[2] * 0.1) + 3

    def black_sky():
        shot = game.canvas_shot()
        sky = shot.count(lambda p: not h.is_black(p), (left, 0, shot.width, shot.height))
        if sky:
            run.save(shot, "stars-off")
        return sky == 0 or f"{sky} non-black sky pixels"
    # Watched for two seconds, many star ticks with 背景効果 ticked.
    h.holds(lambda: black_sky() is True, 2.0, "a black sky with 背景効果 unticked", interval=0.2)
    h.expect_flight(run, game, timeout=1)
    game.close()
    h.check(game.wait_exit() == 0, "closing during the flight did not exit with 0")


if __name__ == "__main__":
    h.main(scenario, __doc__)
