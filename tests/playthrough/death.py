# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The two deaths. A flight left alone: the hero sinks to the bottom, the
death words appear in white at the top left on the black sky, and the next
click brings the title picture back. A flight beaten up to the top: the
wings melt away, their words appear and the hero stays where he was last
drawn."""

import time

import harness as h

DEATH_WAIT_S = 30
BEAT_GAP_MS = 70        # between the beats of one gravity interval
OPTIONS_MENU = 1        # メニュウ, オプション, 初期化スタート, ランキング
BACKGROUND_ITEM = 2     # ＢＧＭ, 無限モード, 背景効果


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
    """The lines of words at the top left; three long lines on the death page
    of the fall, two on that of the wings."""
    box = (0, 0, canvas.width * 3 // 4, canvas.height // 3)
    return [line for line in h.text_lines(canvas, box)
            if line[2] <= 6 and line[3] >= 8]


def wait_for_words(run, game, words, count, timeout, what, label="death", each=None):
    """Waits until `words` finds `count` lines on the canvas, and returns
    that screenshot, saved as `label`; `each` sees every screenshot before
    it. On a timeout the last one is kept as no-death."""
    seen = {}

    def probe():
        shot = seen["shot"] = game.canvas_shot()
        if len(words(shot)) >= count:
            return shot
        if each:
            each(shot)
        return None
    try:
        shot = h.wait_until(probe, timeout, what, interval=0.2)
    except h.Failure:
        run.save(seen["shot"], "no-death")
        raise
    run.save(shot, label)
    return shot


def click_to_the_title(run, game):
    """A click on the death page brings the title back; the close then ends
    the game with 0."""
    game.click_canvas(0.5, 0.5)
    h.expect_picture(run, game, "stt.bmp", label="title-again")
    game.close()
    h.check(game.wait_exit() == 0, "closing after the death did not exit with 0")


def fall_case(run):
    game = run.start(run.copy_stage("death"))
    game.find_canvas()
    start_top, template = hero_template(h.start_flight(run, game))
    h.log(f"the hero at row {start_top}, {len(template)} rows tall")

    tops = []

    def sinking(shot):
        top = hero_top(shot, template) if not death_words(shot) else None
        if top is not None:
            tops.append(top)
    death = wait_for_words(run, game, death_words, 3, DEATH_WAIT_S, "the death words", each=sinking)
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
    click_to_the_title(run, game)


def words_beside_the_hero(canvas):
    """The lines of words at the top, right of where the hero flies near
    the top: one while his wings melt, two on the page of the wings gone."""
    box = (canvas.width // 5, 0, canvas.width * 3 // 4, canvas.height // 3)
    return [line for line in h.text_lines(canvas, box) if line[3] >= 3]


def melting_step(state, beats):
    """One gravity interval of the flight's rules: `beats` wing beats (+3
    each), then the tick (minus the down rate). A change that ends at 100 or
    above melts the wings (the down rate rises by one) while the rate is
    below 10; one that ends below 100 draws the hero there. None where the
    interval would end the flight (the test could not tell which of its
    beats came after the end) or let him fall to the bottom."""
    altitude, rate, drawn = state
    for change in [3] * beats + [None]:
        altitude += -rate if change is None else change
        if altitude >= 100:
            if rate == 10:
                return None
            rate += 1
        elif altitude <= 0:
            return None
        else:
            drawn = altitude
    return altitude, rate, drawn


def melting_plan():
    """The fewest gravity intervals, with the wing beats in each, that bring
    the flight (altitude 50, down rate 1) to a down rate of 10 and an
    altitude from which the next beat ends the flight; that beat is the
    plan's last, alone in its interval. Returns the beats per interval and
    the altitude the hero is last drawn at."""
    frontier = {(50, 1, 50): []}
    for _ in range(40):
        for (altitude, rate, drawn), plan in sorted(frontier.items()):
            if rate == 10 and altitude + 3 >= 100:
                return plan + [1], drawn
        following = {}
        for state, plan in sorted(frontier.items()):
            for beats in range(4):
                after = melting_step(state, beats)
                if after and after not in following:
                    following[after] = plan + [beats]
        frontier = following
    raise h.Failure("no plan of wing beats melts the wings away")


def hero_band(canvas, below):
    """The white pixels of the hero's tenth from row `below` down, as
    (row, bit mask) pairs."""
    rows = hero_rows(canvas)
    return {y: rows[y] for y in range(below, canvas.height) if rows[y]}


def quick_clicks(game, points):
    """Clicks at each point in turn, BEAT_GAP_MS apart, in one go. The X
    server takes the pointer's moves and the clicks in the order sent, so
    that no move need be waited for."""
    args = ["xdotool"]
    for i, (x, y) in enumerate(points):
        if i:
            args += ["sleep", str(BEAT_GAP_MS / 1000)]
        args += ["mousemove", str(x), str(y), "mousedown", "1", "mouseup", "1"]
    game.display.run(*args)


def wings_case(run):
    game = run.start(run.copy_stage("wings"))
    game.find_canvas()
    plan, drawn = melting_plan()
    h.log(f"beats per gravity interval: {plan}; the hero last drawn at altitude {drawn}")
    # No stars, so that the hero's tenth holds him alone.
    popup = game.open_menu(OPTIONS_MENU)
    run.display.click(*game.menu_items(popup)[BACKGROUND_ITEM])
    h.expect_picture(run, game, "stt.bmp", label="menu-closed")
    game.click_canvas(0.5, 0.5)
    h.expect_picture(run, game, "open0.bmp")
    game.click_canvas(0.5, 0.6)
    h.expect_picture(run, game, "open1.bmp")
    # The click that starts the flight, and with it the gravity timer; no
    # pause after it, so that the clock here starts with the game's.
    game.display.click_each([game.canvas_point(0.5, 0.7)])
    started = time.monotonic()
    h.expect_flight(run, game)
    ticks = [0.0] + h.tick_times(len(plan))
    points = [game.canvas_point(0.4, 0.5), game.canvas_point(0.6, 0.5)]
    late = 0.0

    def at(seconds):
        nonlocal late
        wait = started + seconds - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        else:
            late = max(late, -wait)

    beat = 0
    for n, beats in enumerate(plan[:-1]):
        if beats:
            # Centred between this interval's two ticks.
            mid = (ticks[n] + ticks[n + 1]) / 2
            at(mid - (beats - 1) * BEAT_GAP_MS / 2000)
            quick_clicks(game, [points[(beat + i) % 2] for i in range(beats)])
            beat += beats
    # The last interval: the hero as last drawn, after the tick that opens
    # it, then the beat that melts the wings away.
    last = len(plan) - 1
    at(ticks[last] + 0.02)
    before = game.canvas_shot()
    at((ticks[last] + ticks[last + 1]) / 2)
    game.display.click(*points[beat % 2])
    h.log(f"{beat + 1} wing beats, at most {late * 1000:.0f} ms late")
    run.save(before, "before-the-last-beat")
    h.check(len(words_beside_the_hero(before)) < 2, "the wings were gone before the last planned beat")

    death = wait_for_words(run, game, words_beside_the_hero, 2, 5,
                           "the words of the melted wings after the last beat", label="wings-gone")
    lines = words_beside_the_hero(death)
    h.log(f"death words: {lines}")
    h.check(len(lines) == 2, f"the wings' death page shows {len(lines)} lines of words, not 2")

    # The hero where the flight drew him last, near the top: his figure
    # below the words is the one the screen showed before the last beat
    # (only his wings' frame changes with a beat).
    below = lines[-1][1] + 3
    was, now = hero_band(before, below), hero_band(death, below)
    shown = sum(bin(r).count("1") for r in was.values())
    kept = sum(bin(r & now.get(y, 0)).count("1") for y, r in was.items())
    h.log(f"the hero below row {below}: {shown} white pixels before the last beat, "
          f"{kept} of them on the death page; rows {min(was, default=None)}..{max(was, default=None)} "
          f"before, {min(now, default=None)}..{max(now, default=None)} after")
    h.check(shown >= 100, f"no hero below the words before the last beat ({shown} white pixels)")
    h.check(kept >= 0.5 * shown,
            f"the hero is not where he was last drawn ({kept} of {shown} white pixels kept)")
    h.check(abs(max(now) - max(was)) <= 3,
            f"the hero's lowest row moved from {max(was)} to {max(now)}")
    h.check(max(now) < death.height // 2,
            f"the hero's figure reaches row {max(now)}, below the canvas's middle")

    # The page waits for a click, then the title.
    h.holds(lambda: len(words_beside_the_hero(game.canvas_shot())) >= 2, 1.0,
            "the wings' death page without a click", interval=0.1)
    click_to_the_title(run, game)


def scenario(run, args):
    cases = {"fall": fall_case, "wings": wings_case}
    h.check(args.case in cases, f"--case must be one of {sorted(cases)}")
    cases[args.case](run)


if __name__ == "__main__":
    h.main(scenario, __doc__)
