# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The flight played by ear, as a player who cannot see the window plays it.
The game runs with --sound-cues (and a silent tune) beside a private
PulseAudio server; this player takes nothing from the screen, the window or
the accessibility tree. It only listens to the null sink's monitor, tells
the hero's height from the pitch of the cues' tone, and presses the space
bar. It presses through the story until the tone starts; lifts the hero
until the tone says 84 and hears the high warning as he sinks back; lets him
sink until the tone says 20 and hears the low warning there; then holds him
near 50 until the tone stops in mid-air with the goal's sound after it, at
the 58th beat.

With the tune (--case tune): the game's own tune plays as it does for every
player; once it has started, the player presses through the story and holds
the hero near 50 to the goal by the tone alone, the tune going on behind.

The player follows only a tone that stands out: its pitch at least twice
as strong as anything else in the tone's range. A tone that does not follow
the height, one lost under the tune, or a warning that does not sound where
it should, fails the flight."""

import math
import os
import signal
import subprocess
import sys
import threading
import time

try:
    import numpy as np
except ImportError:
    # numpy is Debian's, for Debian's own Python.
    SYSTEM_PYTHON = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) and os.access(SYSTEM_PYTHON, os.X_OK):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    raise

import harness as h
import sound

RATE = sound.RATE
CHANNELS = sound.CHANNELS
WINDOW = 2048                 # 46 ms of sound for each hearing
PADDED = 16384                # the spectrum's resolution: 2.7 Hz a bin
STEP_S = 0.02                 # how often the player listens
AUDIBLE = 200                 # an amplitude (of 32768) that is heard, -44 dB
STANDS_OUT = 2.0              # the tone is this much stronger than all else in its range ...
OWN_LOBE_HZ = 60              # ... apart from its own peak, this wide either side

# What the game's cues are, as a player learns them from the manual page:
# two octaves of tone from 400 Hz at the bottom to 1600 Hz at the top,
# a low warning pulse at 300 Hz, a high one at 2400 Hz.
TONE_LOW_HZ, TONE_HIGH_HZ = 400.0, 1600.0
LOW_WARNING_HZ, HIGH_WARNING_HZ = 300.0, 2400.0

BEATS_TO_GOAL = 58            # distance 1 to 30, a unit every second beat
BOTTOM_LISTEN = 20            # the low warning sounds from here down
TOP_LISTEN = 84               # ... the high one from 80 up
HOLD = 50


def height_of(hz):
    return 100 * math.log(hz / TONE_LOW_HZ) / math.log(TONE_HIGH_HZ / TONE_LOW_HZ)


def hz_of(height):
    return TONE_LOW_HZ * (TONE_HIGH_HZ / TONE_LOW_HZ) ** (height / 100)


class Ear:
    """The sink's monitor, read as it comes; each hearing looks at the
    latest 46 ms."""

    def __init__(self, server, path):
        self.proc = h.spawn(["parec", "--raw", "--latency-msec=10", "-d", f"{server.SINK}.monitor",
                             "--format=s16le", f"--rate={RATE}", f"--channels={CHANNELS}"],
                            env=server.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.path = path               # the whole recording, kept at the end
        self.recorded = bytearray()
        self.lock = threading.Lock()
        self.latest = np.zeros(WINDOW, dtype=np.float64)
        self.frames = 0
        self.window = np.hanning(WINDOW)
        self.freqs = np.fft.rfftfreq(PADDED, 1 / RATE)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        block = 441 * 2 * CHANNELS
        while True:
            data = self.proc.stdout.read(block)
            if not data:
                return
            left = np.frombuffer(data[:len(data) // 4 * 4], dtype="<i2")[0::CHANNELS].astype(np.float64)
            with self.lock:
                self.recorded += data[:len(data) // 4 * 4]
                self.latest = np.concatenate((self.latest, left))[-WINDOW:]
                self.frames += len(left)

    def seconds(self):
        with self.lock:
            return self.frames / RATE

    def hear(self, near=None, within=None):
        """(height or None, low warning, high warning): what sounds now. With
        `near`, the tone is looked for `within` units of that height only: a
        chime or a beat elsewhere in the tone's range is not the tone."""
        with self.lock:
            samples = self.latest.copy()
        spectrum = self.spectrum(samples)

        def strongest(low_hz, high_hz):
            band = (self.freqs >= low_hz) & (self.freqs <= high_hz)
            i = int(np.argmax(np.where(band, spectrum, 0)))
            return i, spectrum[i]

        low_hz, high_hz = TONE_LOW_HZ * 0.95, TONE_HIGH_HZ * 1.05
        if near is not None:
            low_hz = max(low_hz, hz_of(near - within))
            high_hz = min(high_hz, hz_of(near + within))
        i, amplitude = strongest(low_hz, high_hz)
        height = None
        # Anything else in the whole of the tone's range, away from this peak.
        whole = (self.freqs >= TONE_LOW_HZ * 0.95) & (self.freqs <= TONE_HIGH_HZ * 1.05)
        elsewhere = whole & (np.abs(self.freqs - self.freqs[i]) > OWN_LOBE_HZ)
        rival = float(np.max(np.where(elsewhere, spectrum, 0)))
        # A peak of its own: at the edge of the band looked at, the strongest
        # may be only the skirt of a louder sound beside it. And one that
        # stands out: a pitch no stronger than the music around it is not
        # heard as the tone.
        if (amplitude >= AUDIBLE and amplitude >= STANDS_OUT * rival and 0 < i < len(spectrum) - 1
                and spectrum[i - 1] < amplitude > spectrum[i + 1]):
            # The peak between its neighbours, on a parabola.
            a, b, c = np.log(spectrum[i - 1:i + 2] + 1e-9)
            shift = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c != 0 else 0.0
            height = height_of((i + shift) * RATE / PADDED)
        low = strongest(LOW_WARNING_HZ - 15, LOW_WARNING_HZ + 15)[1] >= AUDIBLE
        high = strongest(HIGH_WARNING_HZ - 60, HIGH_WARNING_HZ + 60)[1] >= AUDIBLE
        return height, low, high

    def spectrum(self, samples):
        """Amplitudes (of 32768) of the frequencies in `self.freqs`."""
        return np.abs(np.fft.rfft(samples[-WINDOW:] * self.window, PADDED)) * 4 / WINDOW

    def recording(self):
        """The left channel of all heard so far."""
        with self.lock:
            data = bytes(self.recorded)
        return np.frombuffer(data, dtype="<i2")[0::CHANNELS].astype(np.float64)

    def close(self):
        h.end_process(self.proc)
        with open(self.path, "wb") as f:
            f.write(self.recorded)


class Player:
    """Listens every 20 ms and presses the space bar."""

    CONTINUES = 6      # units the tone may move between two hearings ...
    PER_SECOND = 15    # ... and more for each second between them
    STOPPED_S = 0.3    # no tone for this long: it has stopped

    def __init__(self, run, ear):
        self.display, self.ear = run.display, ear
        self.beats = 0
        self.heard = []        # (time, height) of every hearing of the tone
        self.height = None     # the tone's height now, None while it is not heard
        self.tone_at = None    # when the tone was last heard
        self.positions = []    # (time, seconds recorded) at each hearing
        self.fresh = False     # the last hearing heard the tone

    def press(self):
        self.display.run("xdotool", "key", "space")

    def beat(self):
        """One wing beat: two presses 30 ms apart. The game takes a press
        within the double-click time of the one before as that click's second
        press, which beats no more: of two quick presses exactly one beats,
        whenever the last beat was."""
        self.display.run("xdotool", "key", "--delay", "30", "space", "space")
        self.beats += 1

    def listen(self):
        """Hears now. The tone is listened for near its last height: another
        sound (a beat, a chime) is not taken for it; the height is the median
        of the last three hearings of the tone."""
        time.sleep(STEP_S)
        now = time.monotonic()
        if self.height is not None:
            raw, low, high = self.ear.hear(self.heard[-1][1],
                                           self.CONTINUES + self.PER_SECOND * (now - self.tone_at))
        else:
            raw, low, high = self.ear.hear()
        self.positions.append((now, self.ear.seconds()))
        self.fresh = raw is not None
        if self.fresh:
            self.heard.append((now, raw))
            self.tone_at = now
            recent = [x for t, x in self.heard[-3:] if now - t < 0.1]
            self.height = sorted(recent)[len(recent) // 2]
        elif self.height is not None and now - self.tone_at >= self.STOPPED_S:
            # Lost: it has stopped. Heard anew, it may be anywhere.
            self.height = None
        return self.height, low, high

    def until(self, what, timeout, done, aim=None, gap_s=0.12):
        """Listens until done(height, low, high); beats whenever the height
        is below `aim`, at most once every `gap_s`. The tone must go on."""
        deadline = time.monotonic() + timeout
        last_beat = 0.0
        while True:
            height, low, high = self.listen()
            now = time.monotonic()
            if height is None:
                raise ToneStopped(f"the tone stopped {what} (last heard at {self.last_height()}, "
                                  f"{self.beats} beats)")
            if done(height, low, high):
                return height
            h.check(now < deadline, f"{what}: not within {timeout} s (the tone says {height:.1f})")
            # Only on a hearing of the tone itself: the tone that has just
            # stopped may be the goal's.
            if aim is not None and self.fresh and height < aim and now - last_beat >= gap_s:
                self.beat()
                last_beat = time.monotonic()

    def last_height(self):
        return f"{self.heard[-1][1]:.1f}" if self.heard else "no height"

    def recorded_at(self, moment):
        """The recording's position at a moment of the flight."""
        return min(self.positions, key=lambda p: abs(p[0] - moment))[1]


class ToneStopped(h.Failure):
    pass


def silent_tune(path):
    """2 s of silence in the tune's place."""
    subprocess.run(["sox", "-n", "-r", str(RATE), "-b", "16", "-e", "signed-integer", "-c", str(CHANNELS),
                    path, "trim", "0", "2"], check=True)


def hold_to_the_goal(player, ear, what):
    """Holds him near 50 until the tone ends in mid-air at the goal's beat,
    and gives the moment of the recording it ended at, once 2 s after it
    are heard. A press through the story may have been the first beat
    already; the goal's first note, near the tone's last pitch, may have
    been taken for the tone for a beat more."""
    try:
        player.until(what, 60, lambda *_: False, aim=HOLD)
    except ToneStopped:
        pass
    stopped_at, last = player.heard[-1]
    h.log(f"the tone stopped at {last:.1f} after {player.beats} beats")
    h.check(25 <= last <= 75, f"the tone stopped at {last:.1f}: a fall or the wings, not the goal")
    h.check(BEATS_TO_GOAL - 1 <= player.beats <= BEATS_TO_GOAL + 1,
            f"the tone stopped after {player.beats} beats, not at the goal's {BEATS_TO_GOAL}")
    end_s = player.recorded_at(stopped_at)
    h.wait_until(lambda: ear.seconds() >= end_s + 2.0, 10, "2 s heard after the tone")
    return end_s


def flight_case(run):
    # The tune would sing over the tone: a silent one stands in for it. No
    # session bus: no screen reader either, the flag alone asks for the cues.
    server, ear, game = start_listening(run, "by-ear", args=["--sound-cues"])
    player = Player(run, ear)

    # The title and the two story pages are silent; the third press starts
    # the flight and its tone. Presses 0.7 s apart, none a double click's.
    started = time.monotonic()
    while True:
        h.check(game.proc.poll() is None, f"the game ended ({game.proc.returncode}): {game.output()[-800:]}")
        h.check(time.monotonic() - started < 40, "no tone after 40 s of presses through the story")
        player.press()
        until = time.monotonic() + 0.7
        while time.monotonic() < until and player.listen()[0] is None:
            pass
        if player.height is not None:
            break
    first = player.until("at the flight's start", 2, lambda *_: len(player.heard) >= 5)
    h.log(f"the tone starts at {first:.1f} after {time.monotonic() - started:.1f} s of presses")
    h.check(44 <= first <= 57, f"the flight starts at 50, the tone says {first:.1f}")

    # Lifted, the tone climbs; from 80 the high warning, heard as he sinks
    # back untouched, with no beat's sound over it.
    player.until("climbing to 84", 20, lambda height, *_: height >= TOP_LISTEN, aim=TOP_LISTEN + 2)
    h.log(f"climbed from {first:.1f} to {player.height:.1f} in {player.beats} beats")
    high_heard = []
    player.until("the high warning", 4, lambda height, low, high: high_heard.append(high) or any(high_heard)
                 or height <= 79)
    h.check(any(high_heard), f"no high warning at {player.height:.1f}: the tone says he is near the top")
    h.log(f"the high warning heard at {player.height:.1f}")

    # Sinking, untouched, the tone falls with him; from 20 the low warning.
    sink_from = len(player.heard)
    player.until("sinking to 20", 30, lambda height, *_: height <= BOTTOM_LISTEN + 0.5)
    sinking = [x for _, x in player.heard[sink_from:]]
    h.log(f"sinking: the tone told {sinking[0]:.1f} down to {sinking[-1]:.1f} in {len(sinking)} hearings")
    rises = [round(b - a, 1) for a, b in zip(sinking, sinking[5:]) if b - a > 2.5]
    h.check(not rises, f"the tone rose while he sank untouched: {rises[:5]}")
    h.check(sinking[0] - sinking[-1] >= 55, f"the tone fell by {sinking[0] - sinking[-1]:.1f} only")
    low_heard = []
    player.until("the low warning", 3, lambda height, low, high: low_heard.append(low) or any(low_heard)
                 or height <= BOTTOM_LISTEN - 8)
    h.check(any(low_heard), f"no low warning at {player.height:.1f}: the tone says he is near the bottom")
    h.log(f"the low warning heard at {player.height:.1f}")

    # Held near 50 to the goal: the tone ends in mid-air, and the goal sounds.
    end_s = hold_to_the_goal(player, ear, "flying to the goal")
    goal_sound(ear, end_s)

    game.send(signal.SIGTERM)
    h.check(game.wait_exit() == 0, "the game did not end with 0 after SIGTERM")
    ear.close()
    server.stop()


# The goal's sound, as the game plays it: C, E, G rising and the high C held.
GOAL_NOTES_HZ = (523.25, 659.25, 783.99, 1046.5)


def goal_sound(ear, end_s, audible=AUDIBLE, then_silence=True, within_s=1.5):
    """Around the tone's end, the goal's four notes rise in turn, the last
    held; then silence: the ending's pages wait for a press (with the tune
    playing, the goal's notes are those well above it, and the tune goes
    on after them)."""
    samples = ear.recording()
    heard = []      # the goal's note that sounds, every 20 ms
    hop = int(STEP_S * RATE)
    for i in range(int((end_s - 0.5) * RATE), int((end_s + within_s) * RATE) - WINDOW, hop):
        spectrum = ear.spectrum(samples[i:i + WINDOW])
        levels = [float(np.max(spectrum[(ear.freqs >= f * 0.985) & (ear.freqs <= f * 1.015)]))
                  for f in GOAL_NOTES_HZ]
        loudest = int(np.argmax(levels))
        heard.append(loudest if levels[loudest] >= audible else None)
    notes = [n for k, n in enumerate(heard) if n is not None and (k == 0 or heard[k - 1] != n)]
    h.log(f"after the tone: notes {[round(GOAL_NOTES_HZ[n]) for n in notes]}, "
          f"the high C for {heard.count(3) * STEP_S:.2f} s")
    h.check(notes[-4:] == [0, 1, 2, 3], "no goal's sound (C, E, G, high C) where the tone ended")
    h.check(heard.count(3) * STEP_S >= 0.2, "the goal's high C is not held")
    if not then_silence:
        return
    quiet = samples[int((end_s + 1.6) * RATE):int((end_s + 2.0) * RATE)]
    h.check(float(np.max(np.abs(quiet))) < AUDIBLE, "sound goes on after the goal's")


class AccessibilityBus:
    """A D-Bus session of its own with the accessibility bus in it, whose
    ScreenReaderEnabled is switched as a screen reader switches it."""

    def __init__(self, run, screen_reader):
        self.proc, self.address, _ = h.accessibility_session(run)
        h.wait_until(lambda: self._busctl("get-property", "ScreenReaderEnabled").returncode == 0, 20,
                     "the accessibility bus on the session bus", interval=0.05)
        self._busctl("set-property", "IsEnabled", "b", "true")
        self.screen_reader(screen_reader)

    def _busctl(self, command, prop, *value):
        return subprocess.run(["busctl", f"--address={self.address}", command, "org.a11y.Bus", "/org/a11y/bus",
                               "org.a11y.Status", prop, *value], capture_output=True, text=True)

    def screen_reader(self, on):
        done = self._busctl("set-property", "ScreenReaderEnabled", "b", "true" if on else "false")
        h.check(done.returncode == 0, f"ScreenReaderEnabled not set: {done.stderr}")
        h.log(f"screen reader {'on' if on else 'off'}")


def start_listening(run, label, args=(), bus=None, tune=False):
    server = sound.SoundServer(run.work)
    folder = run.copy_stage(label)
    if not tune:
        silent_tune(os.path.join(folder, "o.wav"))
    ear = Ear(server, os.path.join(run.work, f"monitor-{label}.raw"))
    # A fresh null sink holds back its first data: a reader from the start.
    h.wait_until(lambda: ear.seconds() >= 1.5, 15, "1.5 s heard from the monitor")
    env = {"PULSE_SERVER": server.env["PULSE_SERVER"],
           "DBUS_SESSION_BUS_ADDRESS": bus.address if bus else "unix:path=/nonexistent"}
    game = h.Game(run, folder, env, args=list(args))
    return server, ear, game


def tone_for(player, seconds):
    """Whether the tone is heard at any time in the next `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if player.listen()[0] is not None:
            return True
    return False


def screen_reader_case(run):
    """No flag: the cues follow the screen reader. On at the start, the tone
    comes with the flight; switched off, it stops; on again, it sounds at
    once, at a lower height: he has sunk meanwhile."""
    bus = AccessibilityBus(run, screen_reader=True)
    server, ear, game = start_listening(run, "screen-reader", bus=bus)
    player = Player(run, ear)
    started = time.monotonic()
    while not tone_for(player, 0.7):
        h.check(time.monotonic() - started < 40, "no tone after 40 s of presses with a screen reader")
        player.press()
    first = player.until("at the flight's start", 2, lambda *_: len(player.heard) >= 5)
    h.log(f"the tone starts at {first:.1f}")
    bus.screen_reader(False)
    h.wait_until(lambda: player.listen()[0] is None, 2, "the tone to stop with the screen reader")
    h.check(not tone_for(player, 1.5), "the tone sounded again with the screen reader off")
    bus.screen_reader(True)
    h.check(tone_for(player, 2), "no tone with the screen reader on again")
    again = player.until("with the screen reader on again", 2, lambda *_: True)
    h.log(f"the tone again at {again:.1f}")
    h.check(again < first - 3, f"the tone says {again:.1f}: he has not sunk from {first:.1f} meanwhile")
    game.send(signal.SIGTERM)
    h.check(game.wait_exit() == 0, "the game did not end with 0 after SIGTERM")
    ear.close()
    server.stop()


def refused_case(run):
    """--no-sound-cues with a screen reader running: a flight without a
    sound. The flight is seen on the screen here, to be sure it runs."""
    bus = AccessibilityBus(run, screen_reader=True)
    server, ear, game = start_listening(run, "refused", args=["--no-sound-cues"], bus=bus)
    player = Player(run, ear)
    game.wait_window()
    game.find_canvas()
    h.start_flight(run, game)
    h.check(not tone_for(player, 2.0), "a tone with --no-sound-cues")
    h.check(ear.recording().size > 0 and float(np.max(np.abs(ear.recording()))) < AUDIBLE,
            "sound on the sink with --no-sound-cues and a silent tune")
    game.send(signal.SIGTERM)
    h.check(game.wait_exit() == 0, "the game did not end with 0 after SIGTERM")
    ear.close()
    server.stop()


GOAL_OVER_THE_TUNE = 2500     # the goal's notes' amplitude is twice this, the tune's behind them far less


def tune_case(run):
    """The game's own tune playing: once it has started (a length after the
    start-up), three presses turn the title and the two story pages, and the
    tone comes at 50; held near 50 by the tone alone, he reaches the goal.
    The tune goes on behind the flight, the tone standing out above it."""
    server, ear, game = start_listening(run, "tune", args=["--sound-cues"], tune=True)
    player = Player(run, ear)
    # The tune begins one length after the start-up: then the first loop.
    h.wait_until(lambda: tune_heard(ear), 60, "the tune at the monitor", interval=0.1)
    tune_s = ear.seconds()
    h.wait_until(lambda: ear.seconds() >= tune_s + 2, 10, "2 s of the tune")
    h.check(game.proc.poll() is None, f"the game ended ({game.proc.returncode}): {game.output()[-800:]}")
    h.log(f"the tune heard from {tune_s:.1f} s of the recording")
    for _ in range(3):
        player.press()
        time.sleep(0.8)
    # The tone at the flight's start, the middle of its range.
    deadline = time.monotonic() + 3
    while player.height is None:
        h.check(time.monotonic() < deadline, "no tone standing out over the tune after the story")
        time.sleep(STEP_S)
        raw = ear.hear(HOLD, 10)[0]
        if raw is not None:
            player.heard.append((time.monotonic(), raw))
            player.tone_at = time.monotonic()
            player.height = raw
    first = player.until("at the flight's start", 2, lambda *_: len(player.heard) >= 5)
    h.log(f"the tone stands out over the tune at {first:.1f}")
    h.check(44 <= first <= 57, f"the flight starts at 50, the tone says {first:.1f}")
    end_s = hold_to_the_goal(player, ear, "flying to the goal over the tune")
    goal_sound(ear, end_s, audible=GOAL_OVER_THE_TUNE, then_silence=False, within_s=1.2)
    game.send(signal.SIGTERM)
    h.check(game.wait_exit() == 0, "the game did not end with 0 after SIGTERM")
    ear.close()
    server.stop()


def tune_heard(ear):
    """Sound at the monitor in the latest 46 ms, as loud as music is."""
    with ear.lock:
        latest = ear.latest.copy()
    return float(np.max(np.abs(latest))) >= 10 * AUDIBLE


def scenario(run, args):
    cases = {"flight": flight_case, "tune": tune_case, "screen-reader": screen_reader_case,
             "refused": refused_case}
    h.check(args.case in (None, *cases), f"--case must be one of {sorted(cases)}")
    for name, case in cases.items():
        if args.case in (None, name):
            case(run)


if __name__ == "__main__":
    h.main(scenario, __doc__)
