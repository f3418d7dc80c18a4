# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The story before the flight: each click turns one page (title, the two
story pictures, then the flight on black with the hero), and a double click
turns only one."""

import harness as h


def still_shows(run, game, picture):
    """Once the game has handled the clicks, the page they turned is still
    the one showing: the second click of the double click turned none."""
    game.handled()
    h.expect_picture(run, game, picture, timeout=1, label=f"{picture[:-4]}-still")


def hero_box(canvas):
    """Bounding box (x0, y0, x1, y1) of the white pixels in the left fifth
    below the distance figure."""
    white = [(x, y) for x, y, p in canvas.pixels(0, canvas.height // 8, canvas.width // 5)
             if h.is_white(p)]
    if not white:
        return None
    xs, ys = [x for x, _ in white], [y for _, y in white]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def check_hero_place(run, game):
    """The hero as the flight starts: at the left edge, no wider than 10 %
    and no taller than 30 % of the canvas but filling most of that height,
    his top at mid-height (or a few gravity ticks below)."""
    w, hgt = game.canvas[2], game.canvas[3]
    seen = []

    def probe():
        box = hero_box(game.canvas_shot())
        seen.append(box)
        if not box:
            return False
        x0, y0, x1, y1 = box
        return (x1 <= w * 0.1 + 1 and hgt * 0.5 - 1 <= y0 <= hgt * 0.55
                and hgt * 0.2 <= y1 - y0 <= hgt * 0.3 + 1)
    # A white star next to him widens the box for a moment.
    try:
        h.wait_until(probe, 3, "the hero in place", interval=0.05)
    except h.Failure:
        raise h.Failure(f"the hero is not in place: last boxes {seen[-3:]} on the {w}x{hgt} canvas")
    h.log(f"the hero within {seen[-1]} on the {w}x{hgt} canvas")


def scenario(run, args):
    # Single clicks, each at its own spot: one page per click.
    game = run.start(run.copy_stage("clicks"))
    game.find_canvas()
    h.start_flight(run, game)
    check_hero_place(run, game)
    game.close()
    h.check(game.wait_exit() == 0, "closing during the flight did not exit with 0")

    # Two clicks 100 ms apart at one spot: one page each time.
    game = run.start(run.copy_stage("double"))
    game.find_canvas()
    h.expect_picture(run, game, "stt.bmp")
    game.click_canvas(0.5, 0.5, repeat=2, delay_ms=100)
    h.expect_picture(run, game, "open0.bmp", label="open0-after-double")
    still_shows(run, game, "open0.bmp")
    game.click_canvas(0.3, 0.8, repeat=2, delay_ms=100)
    h.expect_picture(run, game, "open1.bmp", label="open1-after-double")
    still_shows(run, game, "open1.bmp")
    game.click_canvas(0.6, 0.4)
    h.expect_flight(run, game)
    game.close()
    h.check(game.wait_exit() == 0, "closing during the flight did not exit with 0")

    # Two clicks 100 ms apart but 20 px from each other are two clicks.
    game = run.start(run.copy_stage("quick"))
    game.find_canvas()
    h.expect_picture(run, game, "stt.bmp")
    x, y = game.canvas_point(0.5, 0.5)
    game.display.click_each([(x, y), (x + 20, y)], delay_ms=100)
    h.expect_picture(run, game, "open1.bmp", label="open1-after-two-quick")
    game.close()
    h.check(game.wait_exit() == 0, "closing at the story did not exit with 0")


if __name__ == "__main__":
    h.main(scenario, __doc__)
