# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The page that teaches the sounds, by the keyboard and by ear. The game
runs with its cues off (no flag, no screen reader) and a silent tune beside
a private PulseAudio server, a ranking prepared in scr.dat. メニュウ is
opened with Alt and the arrows, 音の練習 chosen with Return: the page's box
opens with the tone at the bottom. The space bar goes on, box by box: the
tone in the middle, at the top, the glide from the bottom up, the low
warning; then three short sounds, each heard and each unlike the others.
Escape leaves: the title again, the space bar turns its page, scr.dat as it
was. Opened again, the space bar through every sound to the practice
flight: left alone for 16 s the hero is still flying, at the bottom with
the low warning sounding; Escape brings the title; the close leaves
scr.dat as it was.

With Orca (--case orca): each box is read as it opens, the sound's name
with the keys, and the title again once Escape has closed the page."""

import os
import struct
import time

import by_ear
import death
import harness as h
import sound

np = by_ear.np
RATE = sound.RATE
AUDIBLE = by_ear.AUDIBLE
BOX_TITLE = "おとの れんしゅう"
SOUNDS = 15              # the sounds of the page; the practice flight's invitation after them
GAP_S = 0.7              # between two presses: none is a double click's second
ALONE_S = 16             # the practice flight left alone this long

# A table of five places, as the score file keeps them.
TABLE = b"".join(name.ljust(10) + struct.pack("<h", score)
                 for name, score in ((b"AAAA", 300), (b"BBBB", 250), (b"CCCC", 200), (b"DDDD", 150),
                                     (b"EEEE", 100)))


class PageKeys:
    """The keys on the game's window and on the page's boxes, each press at
    least GAP_S after the one before; the box of the page now open."""

    def __init__(self, display, game):
        self.display, self.game = display, game
        self.box = None
        self.last_press = 0.0

    def boxes(self):
        return self.display.windows(BOX_TITLE, pid=self.game.proc.pid)

    def press(self, wid, *keys):
        while time.monotonic() - self.last_press < GAP_S:
            time.sleep(0.01)
        self.display.run("xdotool", "windowactivate", "--sync", str(wid), check=False)
        self.display.run("xdotool", "key", "--clearmodifiers", "--delay", "150", *keys)
        self.last_press = time.monotonic()

    def open_page(self):
        """メニュウ by the keyboard: Alt, down into it to its third item, Return."""
        self.press(self.game.wid, "alt", "Down", "Down", "Down", "Return")
        self.next_box("the page's first box, opened from the menu")

    def next_box(self, what):
        before = self.box
        self.box = h.wait_until(lambda: next((w for w in self.boxes() if w != before), None), 10, what)


class Page(PageKeys):
    """The game with a prepared ranking and its ear on the sink's monitor."""

    def __init__(self, run):
        self.server = sound.SoundServer(run.work)
        self.folder = run.copy_stage("sounds-page")
        by_ear.silent_tune(os.path.join(self.folder, "o.wav"))
        with open(os.path.join(self.folder, h.SCORE_FILE), "wb") as f:
            f.write(TABLE)
        self.ear = by_ear.Ear(self.server, os.path.join(run.work, "monitor-sounds-page.raw"))
        h.wait_until(lambda: self.ear.seconds() >= 1.5, 15, "1.5 s heard from the monitor")
        game = h.Game(run, self.folder, {"PULSE_SERVER": self.server.env["PULSE_SERVER"],
                                         "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"})
        game.wait_window()
        game.find_canvas()
        super().__init__(run.display, game)

    def open(self):
        """The page opened; the position in the recording once its box is
        seen: the page's voice, made as it opens, starts its stream meanwhile."""
        self.open_page()
        return self.ear.seconds()

    def space(self, what):
        """The next sound: its box comes in place of the one before. The
        positions in the recording as the key went down and once the new
        box is seen (its sound has begun by then)."""
        pressed = self.ear.seconds()
        self.press(self.box, "space")
        self.next_box(what)
        return pressed, self.ear.seconds()

    def listen(self, at_s, seconds):
        """The left channel from `at_s` on, once that much is recorded."""
        h.wait_until(lambda: self.ear.seconds() >= at_s + seconds, 10, f"{seconds} s recorded")
        samples = self.ear.recording()
        return samples[int(at_s * RATE):int((at_s + seconds) * RATE)]


def spectrum(samples):
    window = np.hanning(len(samples))
    return np.abs(np.fft.rfft(samples * window, 1 << 16)) * 4 / len(samples)


FREQS = np.fft.rfftfreq(1 << 16, 1 / RATE)


def strongest(samples, low_hz, high_hz):
    """The frequency and the level of the strongest sound between the two."""
    s = spectrum(samples)
    band = (FREQS >= low_hz) & (FREQS <= high_hz)
    i = int(np.argmax(np.where(band, s, 0)))
    return float(FREQS[i]), float(s[i])


def tone_at(page, start_s, offset_s=0.1, seconds=0.3):
    """The tone's pitch a moment after its box opened."""
    return strongest(page.listen(start_s + offset_s, seconds), 180, 1700)


def check_tone(page, start_s, hz, what):
    found, level = tone_at(page, start_s)
    h.log(f"{what}: {found:.1f} Hz at {level:.0f}")
    h.check(level >= AUDIBLE, f"{what}: no tone heard ({level:.0f})")
    h.check(abs(found / hz - 1) < 0.03, f"{what}: the tone is {found:.1f} Hz, not {hz:.1f}")


def teaching_case(run):
    page = Page(run)
    try:
        teach(run, page)
    finally:
        # The recording is kept in the work folder, also when a check fails.
        page.ear.close()
        page.server.stop()


def teach(run, page):
    table_before = open(page.game.score_file(), "rb").read()

    at = page.open()
    check_tone(page, at, 400.0, "the tone at the bottom")
    _, at = page.space("the middle's box")
    check_tone(page, at, 800.0, "the tone in the middle")
    _, at = page.space("the top's box")
    check_tone(page, at, 1600.0, "the tone at the top")
    _, at = page.space("the glide's box")
    # Every 0.1 s over its two seconds: it starts low and climbs to the top.
    glide = [tone_at(page, at, t / 10, 0.05)[0] for t in range(0, 20)]
    h.log(f"the glide: {[round(x) for x in glide]} Hz")
    h.check(glide[0] < 900 and glide[-1] > 1300, f"the glide does not climb from the bottom to the top")
    h.check(all(b >= a * 0.97 for a, b in zip(glide, glide[1:])), "the glide falls on its way up")
    _, at = page.space("the low warning's box")
    samples = page.listen(at + 0.1, 1.5)
    _, warning = strongest(samples, 285, 315)
    _, tone = strongest(samples, 390, 1700)
    h.log(f"the low warning: {warning:.0f} at 300 Hz, the tone's band at {tone:.0f}")
    h.check(warning >= AUDIBLE, "no low warning at 300 Hz")
    h.check(tone < warning / 4, "the tone goes on under the warning")

    # Three boxes on (the other warnings), then the beat, the counted beat
    # and the chime: each heard, and each its own sound.
    for what in ("the fast low warning", "the slow high warning", "the fast high warning"):
        page.space(f"{what}'s box")
    heard = []
    for what in ("the beat", "the counted beat", "the chime"):
        pressed, seen = page.space(f"{what}'s box")
        samples = page.listen(pressed, seen - pressed + 0.6)
        loudest = float(np.max(np.abs(samples)))
        h.log(f"{what}: peak {loudest:.0f}")
        h.check(loudest >= AUDIBLE, f"{what}: nothing heard")
        s = spectrum(samples)
        heard.append((what, s / np.linalg.norm(s)))
    for i in range(len(heard)):
        for j in range(i + 1, len(heard)):
            alike = float(np.dot(heard[i][1], heard[j][1]))
            h.log(f"{heard[i][0]} and {heard[j][0]}: alike {alike:.2f}")
            h.check(alike < 0.9, f"{heard[i][0]} and {heard[j][0]} sound the same ({alike:.2f})")

    # Escape: no box any more, the title with the keyboard the canvas's again.
    page.press(page.box, "Escape")
    h.wait_until(lambda: not page.boxes(), 10, "the page to close with Escape")
    h.check(page.game.proc.poll() is None, "the game ended with the page")
    h.expect_picture(run, page.game, "stt.bmp")
    page.press(page.game.wid, "space")
    h.expect_picture(run, page.game, "open0.bmp")
    h.check(open(page.game.score_file(), "rb").read() == table_before, "scr.dat changed with the page")

    # Again, through every sound to the practice flight, left alone.
    page.open()
    for n in range(2, SOUNDS + 1):
        page.space(f"the box of sound {n}")
    page.space("the practice flight's invitation")
    page.press(page.box, "space")
    h.wait_until(lambda: not page.boxes(), 10, "the practice flight to begin")
    h.expect_flight(run, page.game)
    # Gravity brings him from 50 to the bottom in about 13 s; a flight by
    # the rules would end there.
    began = page.ear.seconds()
    time.sleep(ALONE_S)
    h.check(page.game.proc.poll() is None, "the game ended in the practice flight")
    # At the bottom he is drawn below the window's edge, as in every flight;
    # the flight screen is still up, with its distance, and no death words.
    shot = page.game.canvas_shot()
    run.save(shot, "practice-alone")
    view = h.flight_view(shot)
    h.check(view["sky_black"] >= 0.6 * view["sky"] and view["digit_white"] >= 5,
            f"the flight screen is gone after {ALONE_S} s alone: {view}")
    h.check(not death.death_words(shot), f"the death words after {ALONE_S} s alone")
    samples = page.listen(began + ALONE_S - 1.0, 1.0)
    pitch, level = strongest(samples, 390, 1700)
    _, warning = strongest(samples, 285, 315)
    h.log(f"after {ALONE_S} s alone: the tone at {pitch:.0f} Hz ({level:.0f}), the low warning at {warning:.0f}")
    h.check(level >= AUDIBLE and abs(pitch / by_ear.hz_of(1) - 1) < 0.03,
            f"after {ALONE_S} s alone the tone is {pitch:.0f} Hz, not the bottom's {by_ear.hz_of(1):.0f}")
    h.check(warning >= AUDIBLE, "no low warning at the bottom of the practice flight")

    page.press(page.game.wid, "Escape")
    h.expect_picture(run, page.game, "stt.bmp")
    page.game.close()
    h.check(page.game.wait_exit() == 0, "closing the game did not exit with 0")
    h.check(open(page.game.score_file(), "rb").read() == table_before, "scr.dat changed")


def orca_case(run):
    """With Orca: each box is read as it opens, the sound's name and the
    keys, and the title again once Escape has closed the page."""
    import accessibility
    # Orca runs once per user: as a user of this run's own, with its
    # session, its speech and the game (root only; skipped otherwise).
    if os.geteuid() != 0:
        raise h.Skip("Orca as a user of the run's own needs root")
    bus = accessibility.Bus(run, h.OwnUser(run.work, "orca"))
    orca, game = accessibility.start_with_orca(run, bus, "sounds-page-orca")
    orca.wait_said(accessibility.TITLE_WORDS, "the title, as the window takes the focus")
    page = PageKeys(run.display, game)
    names = ["たかさの おと、いちばん した", "たかさの おと、まんなか", "たかさの おと、いちばん うえ"]
    mark = orca.mark()
    page.open_page()
    for n, name in enumerate(names):
        if n:
            mark = orca.mark()
            page.press(page.box, "space")
            page.next_box(f"the box of {name}")
        orca.wait_said(name, f"the box of {name}", after=mark)
        h.log(f"heard: {[u for u in orca.said()[mark:] if name in u]!r}")
    mark = orca.mark()
    page.press(page.box, "Escape")
    orca.wait_said(accessibility.TITLE_WORDS, "the title, the page closed with Escape", after=mark)
    game.close()
    h.check(game.wait_exit() == 0, "closing the game did not exit with 0")


def scenario(run, args):
    cases = {"sounds": teaching_case, "orca": orca_case}
    h.check(args.case in (None, *cases), f"--case must be one of {sorted(cases)}")
    for name, case in cases.items():
        if args.case in (None, name):
            case(run)


if __name__ == "__main__":
    h.main(scenario, __doc__, own_mounts=lambda args: args.case == "orca")
