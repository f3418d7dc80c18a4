# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""A flight left alone: the hero sinks to the bottom, the death words appear
in white at the top left on the black sky, and the next click brings the
title picture back."""

import harness as h

DEATH_WAIT_S = 30


def hero_rows(canvas):
    """Each canvas row's white pixels in the hero's tenth, as bit masks."""
    left = int(canvas.width * 0.1) + 3
    return [sum(1 << x for x in range(left) if h.is_white(canvas.pixel(x, y)))
            for y in range(canvas.height)]


def hero_template(canvas):
    """The hero as the flight starts: the rows of his figure, the top one
    at mid-height or just below."""
    rows = hero_rows(canvas)
    ys = [y for y in range(canvas.height // 2 - 2, canvas.height) if rows[y]]
    h.check(ys, "no hero on the flight screen")
    # He is 30 % of the canvas high; anything white below is a star.
    ys = [y for y in ys if y <= ys[0] + canvas.height * 3 // 10]
    return ys[0], rows[ys[0]:ys[-1] + 1]


def hero_top(canvas, template):
    """Where the hero's figure fits best, as its top row, or None when he is
    not to be found: the place where most of his white pixels are white on
    the canvas too, less half the pixels that differ (a star in the way
    changes the fit only a little)."""
    rows = hero_rows(canvas)
    best_score, best_top = 0, None
    for top in range(canvas.height // 8, canvas.height):
        score = 0.0
        for t, r in zip(template, rows[top:]):
            score += bin(t & r).count("1") - bin(t ^ r).count("1") / 2
        if score > best_score:
            best_score, best_top = score, top
    return best_top


def death_words(canvas):
    """The lines of words at the top left; three long lines on the death page."""
    box = (0, 0, canvas.width * 3 // 4, canvas.height // 3)
    return [line for line in h.text_lines(canvas, box)
            if line[2] <= 6 and line[3] >= 8]


def scenario(run, args):
    game = run.start(run.copy_stage("death"))
    game.find_canvas()
    start_top, template = hero_template(h.start_flight(run, game))
    h.log(f"the hero at row {start_top}, {len(template)} rows tall")

    tops = []
    seen = {}

    def probe():
        shot = game.canvas_shot()
        seen["shot"] = shot
        lines = death_words(shot)
        if len(lines) >= 3:
            return shot
        top = hero_top(shot, template) if not lines else None
        if top is not None:
            tops.append(top)
        return None
    try:
        death = h.wait_until(probe, DEATH_WAIT_S, "the death words", interval=0.2)
    except h.Failure:
        run.save(seen["shot"], "no-death")
        raise
    run.save(death, "death")
    h.log(f"hero's top row while sinking: {tops[0]} .. {tops[-1]} ({len(tops)} screenshots)")
    h.check(len(tops) >= 10 and tops[0] <= death.height * 0.55 and max(tops) >= death.height * 0.8,
            f"the hero did not sink from the middle to the bottom (top rows {tops})")
    h.check(all(b >= a - 2 for a, b in zip(tops, tops[1:])),
            f"the hero rose during a flight without clicks (top rows {tops})")
    black = death.count(h.is_black)
    h.check(black >= 0.6 * death.width * death.height,
            f"the death page is not mostly black ({black} black pixels)")
    lines = death_words(death)
    h.log(f"death words: {lines}")
    h.check(lines[0][0] <= 8, f"the words do not start at the top: {lines}")
    h.check(all(b[0] > a[1] for a, b in zip(lines, lines[1:])),
            f"the words' lines overlap: {lines}")

    # The page stays until a click (watched for a second: no title picture
    # comes back by itself), then the title picture is back.
    h.holds(lambda: not h.shows_picture(run.closest(game.canvas_shot()), "stt.bmp"), 1.0,
            "the death page without a click", interval=0.1)
    h.wait_until(lambda: len(death_words(game.canvas_shot())) >= 3, 3,
                 "the death words a second later (a star may hide them a moment)", interval=0.1)
    game.click_canvas(0.5, 0.5)
    h.expect_picture(run, game, "stt.bmp", label="title-again")
    game.close()
    h.check(game.wait_exit() == 0, "closing after the death did not exit with 0")


if __name__ == "__main__":
    h.main(scenario, __doc__)
