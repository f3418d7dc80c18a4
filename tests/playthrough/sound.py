# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The tune on a real sound device: a private PulseAudio server with a null
sink, recorded at its monitor. The game keeps silent for one tune length
after start-up, then plays the tune and starts it again when it ends. With
no sound server at all, or without its sound layer, the game plays silently
and closes normally.

Cases: tune (skipped, exit 77, only when the sound server cannot start),
no-server and no-sound-layer; with a sound server too: timing (ＢＧＭ off is
silent at once, on again plays at once, each loop restarts on its tick),
mixer (the stream's name, icon and role), low-rate (tunes of 1 to 49 Hz),
frozen-server and silent-server (the game ends within a second of its close
whatever the sound server does)."""

import array
import os
import signal
import socket
import subprocess
import sys
import threading
import time
import wave

import harness as h

RATE = 44100
CHANNELS = 2
TONE_HZ = 660
TUNE_S = 2.0
TONE_PEAK = 16384          # the test tune at half of full scale
SILENT_PEAK = 50
BLOCK_S = 0.01


def make_tune(path):
    """Our test tune: 2 s of a 660 Hz sine, 16-bit stereo at 44.1 kHz."""
    subprocess.run(["sox", "-n", "-r", str(RATE), "-b", "16", "-e", "signed-integer",
                    "-c", str(CHANNELS), path, "synth", str(TUNE_S), "sine", str(TONE_HZ),
                    "vol", str(TONE_PEAK / 32768)], check=True)


class SoundServer:
    """PulseAudio with one null sink, reachable only at a socket of its own."""

    SINK = "hw_playthrough"

    def __init__(self, work):
        base = os.path.join(work, "pulse")
        os.makedirs(os.path.join(base, "state"))
        # Beside the server's own folder, which it keeps to itself: a
        # client of another user (a screen reader's speech) reaches it too.
        self.socket = os.path.join(work, "pulse-native")
        script = os.path.join(base, "server.pa")
        with open(script, "w") as f:
            f.write(f"load-module module-null-sink sink_name={self.SINK} rate={RATE} channels={CHANNELS}\n"
                    f"load-module module-native-protocol-unix socket={self.socket} auth-anonymous=1\n"
                    f"set-default-sink {self.SINK}\n")
        env = dict(os.environ, HOME=base, XDG_RUNTIME_DIR=base, PULSE_RUNTIME_PATH=base,
                   PULSE_STATE_PATH=os.path.join(base, "state"))
        env.pop("PULSE_SERVER", None)
        self.log_path = os.path.join(base, "server.log")
        try:
            self.proc = h.spawn(["pulseaudio", "-n", "-F", script, "--daemonize=no",
                                 "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
                                 "--log-target=stderr"],
                                env=env, stdout=subprocess.DEVNULL, stderr=self.log_path)
        except OSError as e:
            raise h.Skip(f"pulseaudio cannot be started: {e}")
        self.env = dict(os.environ, PULSE_SERVER=f"unix:{self.socket}")
        deadline = time.monotonic() + 15
        while True:
            if self.proc.poll() is not None:
                raise h.Skip(f"the sound server exited ({self.proc.returncode}): {self.log()}")
            info = subprocess.run(["pactl", "info"], env=self.env, capture_output=True)
            if info.returncode == 0:
                break
            if time.monotonic() > deadline:
                raise h.Skip(f"the sound server did not answer within 15 s: {self.log()}")
            time.sleep(0.1)
        h.log(f"sound server at {self.socket}")

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")[-2000:]

    def record(self, path):
        """Starts recording the sink's monitor as raw 16-bit frames."""
        return h.spawn(["parec", "--raw", "--latency-msec=10", "-d", f"{self.SINK}.monitor",
                        "--format=s16le", f"--rate={RATE}", f"--channels={CHANNELS}"],
                       env=self.env, stdout=path, stderr=subprocess.DEVNULL)

    def stop(self):
        h.end_process(self.proc)


def recorded_seconds(path):
    return os.path.getsize(path) / (2 * CHANNELS * RATE)


def left_channel(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[:len(data) // 4 * 4])
    if sys.byteorder == "big":
        samples.byteswap()
    return samples[0::CHANNELS]


def peak(samples):
    return max((abs(s) for s in samples), default=0)


def rms(samples):
    return (sum(s * s for s in samples) / len(samples)) ** 0.5 if samples else 0.0


def pitch(samples):
    """Frequency from the count of upward zero crossings."""
    ups = sum(1 for a, b in zip(samples, samples[1:]) if a < 0 <= b)
    return ups / (len(samples) / RATE)


def check_tone(samples, start_s, end_s, what):
    """The test tone sounds without a break from start_s to end_s."""
    part = samples[int(start_s * RATE):int(end_s * RATE)]
    h.check(len(part) >= (end_s - start_s) * RATE * 0.99, f"the recording ends before {what}")
    step = int(0.1 * RATE)
    quiet = [round(start_s + i / RATE, 2) for i in range(0, len(part) - step + 1, step)
             if rms(part[i:i + step]) < TONE_PEAK / 8]
    h.check(not quiet, f"{what}: no tone in the 100 ms from {quiet[:5]} s")
    hz = pitch(part)
    h.log(f"{what}: {hz:.1f} Hz, rms {rms(part):.0f}")
    h.check(abs(hz - TONE_HZ) <= 10, f"{what}: {hz:.1f} Hz, not the {TONE_HZ} Hz of the tune")


def holes(samples, start_s, end_s, shortest_s=0.001):
    """Starts (s) of the stretches of at least shortest_s where the test
    tone is silent: a sine comes that close to zero for a sample at most."""
    shortest = int(shortest_s * RATE)
    found, run_start = [], None
    for i in range(int(start_s * RATE), min(len(samples), int(end_s * RATE))):
        if abs(samples[i]) < TONE_PEAK // 20:
            if run_start is None:
                run_start = i
        else:
            if run_start is not None and i - run_start >= shortest:
                found.append(round(run_start / RATE, 4))
            run_start = None
    return found


def tune_case(run):
    server = SoundServer(run.work)
    folder = run.copy_stage("tune")
    make_tune(os.path.join(folder, "o.wav"))
    recording = os.path.join(run.work, "monitor.raw")
    recorder = server.record(recording)
    # A reader on the monitor from well before the start: a fresh null sink
    # holds back its first data.
    h.wait_until(lambda: recorded_seconds(recording) >= 1.5, 15, "1.5 s recorded from the monitor")

    game = h.Game(run, folder, {"PULSE_SERVER": server.env["PULSE_SERVER"]})
    game.wait_window()
    window_s = recorded_seconds(recording)
    game.find_canvas()
    h.wait_until(lambda: recorded_seconds(recording) >= window_s + 3 * TUNE_S + 1.5, 30,
                 "three tune lengths recorded after the window appeared", interval=0.1)
    game.close()
    h.check(game.wait_exit() == 0, "closing with the tune playing did not exit with 0")
    h.end_process(recorder)
    server.stop()

    samples = left_channel(recording)
    block = int(BLOCK_S * RATE)
    first = int(window_s * RATE)
    onset = next((i for i in range(first, len(samples), block)
                  if peak(samples[i:i + block]) > TONE_PEAK // 4), None)
    h.check(onset is not None, "no tune at all in the recording")
    silent_s = (onset - first) / RATE
    h.log(f"window at {window_s:.2f} s of the recording, tune from {onset / RATE:.2f} s: "
          f"{silent_s:.2f} s of silence after the window")
    h.check(peak(samples[first:onset]) <= SILENT_PEAK,
            f"noise ({peak(samples[first:onset])}) before the tune")
    h.check(TUNE_S * 0.75 <= silent_s <= TUNE_S * 1.5,
            f"{silent_s:.2f} s of silence after the window appeared, not about one tune length "
            f"({TUNE_S} s)")
    onset_s = onset / RATE
    check_tone(samples, onset_s + 0.1, onset_s + TUNE_S - 0.2, "the first play")
    check_tone(samples, onset_s + TUNE_S + 0.3, onset_s + 2 * TUNE_S - 0.2, "the second play")
    # Each restart follows on without a hole, however short.
    gaps = holes(samples, onset_s + 0.01, onset_s + 3 * TUNE_S - 0.05)
    h.check(not gaps, f"holes of 1 ms or more in the looping tune at {gaps[:5]} s")


def plays_silently(run, folder, env, what):
    """The story goes on, and the game outlives the moment the tune would
    start and closes normally."""
    game = h.Game(run, folder, env)
    game.wait_window()
    game.find_canvas()
    h.expect_picture(run, game, "stt.bmp")
    game.click_canvas(0.5, 0.5)
    h.expect_picture(run, game, "open0.bmp")
    # Watched past the moment the tune would start: the game goes on.
    h.holds(lambda: game.proc.poll() is None, TUNE_S + 1.5, f"the game running {what}")
    h.expect_picture(run, game, "open0.bmp", timeout=1, label="open0-later")
    game.close()
    h.check(game.wait_exit() == 0, f"closing {what} did not exit with 0")
    return game


def no_server_case(run):
    folder = run.copy_stage("no-server")
    make_tune(os.path.join(folder, "o.wav"))
    plays_silently(run, folder, {"PULSE_SERVER": "unix:/nonexistent"}, "without a sound server")


def no_sound_layer_case(run):
    """The sound layer missing from the program's folder: a broken install
    plays silently and says why on its error output."""
    folder = run.copy_stage("no-sound-layer")
    make_tune(os.path.join(folder, "o.wav"))
    os.remove(os.path.join(folder, "hoshiwatari-sound.so"))
    game = plays_silently(run, folder, {"PULSE_SERVER": "unix:/nonexistent"}, "without its sound layer")
    with open(game.log_path, "rb") as f:
        said = f.read().decode(errors="replace")
    h.check("を読み込めないため、音なしで続けます（ファイルがないか、開けません）" in said, f"no word of the missing sound layer: {said[-500:]}")


OPTIONS_MENU = 1        # メニュウ, オプション, 初期化スタート, ランキング
BGM_ITEM = 0            # ＢＧＭ, 無限モード, 背景効果
GAP_S = 0.3             # the silent end of the timing tune
LOUD = 1000             # a sample of the timing tune's tone, not of silence


def click_bgm(game):
    """Clicks the ＢＧＭ item; returns the moment (time.monotonic()) just
    before the click was sent: the earliest the game could act on it."""
    popup = game.open_menu(OPTIONS_MENU)
    items = game.menu_items(popup)
    h.check(len(items) == 5, f"the オプション drop-down shows {len(items)} items, not 5")
    game.display.move_mouse(*items[BGM_ITEM])
    moment = time.monotonic()
    game.display.run("xdotool", "click", "1")
    return moment


class Recording:
    """The monitor of the server's sink, recorded from before the game
    starts; positions in it are tied to the clock by its growing size."""

    def __init__(self, run, server):
        self.path = os.path.join(run.work, "monitor.raw")
        self.proc = server.record(self.path)
        h.wait_until(lambda: recorded_seconds(self.path) >= 1.5, 15, "1.5 s recorded from the monitor")

    def now(self):
        """The recording's position (in s) at this moment: what has been
        written so far, a little behind what the sink is playing."""
        return recorded_seconds(self.path)

    def at(self, moment):
        """The recording's position at a moment just past."""
        return self.now() - (time.monotonic() - moment)

    def wait_for(self, seconds):
        h.wait_until(lambda: self.now() >= seconds, 30, f"{seconds:.1f} s recorded", interval=0.05)

    def samples(self):
        return left_channel(self.path)


def sound_starts(samples, after_s, before_s=None):
    """Positions (s) where the tone starts after at least 100 ms of silence,
    between after_s and before_s."""
    quiet = int(0.1 * RATE)
    end = len(samples) if before_s is None else min(len(samples), int(before_s * RATE))
    starts, silent_run = [], 0
    first = int(after_s * RATE)
    for i in range(max(0, first - quiet), end):
        if abs(samples[i]) > LOUD:
            if silent_run >= quiet and i >= first:
                starts.append(i / RATE)
            silent_run = 0
        else:
            silent_run += 1
    return starts


def last_sound(samples, after_s, before_s):
    """The last position (s) of the tone between after_s and before_s."""
    loud = [i for i in range(int(after_s * RATE), min(len(samples), int(before_s * RATE)))
            if abs(samples[i]) > LOUD]
    return loud[-1] / RATE if loud else None


def timing_case(run):
    """ＢＧＭ off is silent within 50 ms of the click; on again the tune
    starts within 50 ms and each loop restarts within 20 ms of its tick."""
    server = SoundServer(run.work)
    folder = run.copy_stage("timing")
    tune = os.path.join(folder, "o.wav")
    subprocess.run(["sox", "-n", "-r", str(RATE), "-b", "16", "-e", "signed-integer", "-c", str(CHANNELS),
                    tune, "synth", str(TUNE_S - GAP_S), "sine", str(TONE_HZ), "vol", str(TONE_PEAK / 32768),
                    "pad", "0", str(GAP_S)], check=True)
    recording = Recording(run, server)
    game = h.Game(run, folder, {"PULSE_SERVER": server.env["PULSE_SERVER"]})
    game.wait_window()
    game.find_canvas()
    start_s = recording.now()
    # The first round, one tune length after start-up, then half of the second.
    recording.wait_for(start_s + 1.5 * TUNE_S + 0.4)
    off_s = recording.at(click_bgm(game))
    recording.wait_for(off_s + 1.0)   # a second of silence to judge
    on_s = recording.at(click_bgm(game))
    rounds = 3
    recording.wait_for(on_s + rounds * TUNE_S + 0.5)
    game.close()
    h.check(game.wait_exit() == 0, "closing with the tune playing did not exit with 0")
    samples = recording.samples()
    h.end_process(recording.proc)
    server.stop()

    stopped = last_sound(samples, off_s - 0.3, off_s + 0.9)
    h.check(stopped is not None, "no tune before ＢＧＭ was switched off")
    h.log(f"ＢＧＭ off at {off_s:.3f} s of the recording, last sound at {stopped:.3f} s")
    h.check(stopped - off_s <= 0.05, f"the tune went on for {1000 * (stopped - off_s):.0f} ms after ＢＧＭ off")
    h.check(peak(samples[int((off_s + 0.05) * RATE):int((on_s - 0.01) * RATE)]) <= SILENT_PEAK,
            "sound while ＢＧＭ was off")
    starts = sound_starts(samples, on_s - 0.05, on_s + rounds * TUNE_S + 0.2)
    h.log(f"ＢＧＭ on at {on_s:.3f} s, the tune starts at {[round(s, 3) for s in starts]}")
    h.check(len(starts) == rounds + 1, f"{len(starts)} starts of the tune in {rounds} loops after ＢＧＭ on")
    h.check(starts[0] - on_s <= 0.05, f"the tune began {1000 * (starts[0] - on_s):.0f} ms after ＢＧＭ on")
    for k, s in enumerate(starts[1:], 1):
        late = s - starts[0] - k * TUNE_S
        h.check(abs(late) <= 0.02, f"loop {k} restarted {1000 * late:+.0f} ms from its tick")


def write_mono_tune(path, rate, seconds):
    """A 16-bit mono wave file of a square wave at any rate."""
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        frames = max(1, int(rate * seconds))
        f.writeframes(b"".join((8000 if i % 2 else -8000).to_bytes(2, "little", signed=True)
                               for i in range(frames)))


def closes_at_once(game, what, server=None):
    """The window closed: the game writes its table and ends with status 0
    without waiting for the sound server. With a server given, the server is
    frozen before the close, so that a game that waits for it at its end (a
    drain, a stream's goodbye) never ends and fails here, however fast or slow
    the machine is; the time it took is only logged."""
    if server is not None:
        server.proc.send_signal(signal.SIGSTOP)
    try:
        game.close()
        closed = time.monotonic()
        code = game.wait_exit(timeout=30)
        h.log(f"{what}: gone {time.monotonic() - closed:.2f} s after the close, status {code}")
    finally:
        if server is not None:
            server.proc.send_signal(signal.SIGCONT)
    h.check(code == 0, f"{what}: the game ended with status {code}: {game.output()[-800:]}")
    with open(game.score_file(), "rb") as f:
        h.check(len(f.read()) == h.TABLE_BYTES, f"{what}: the ranking was not written")


def stream_listed(server, game):
    """Waits until the game's tune has a stream at the sound server; returns
    the server's list of streams."""
    def listed():
        h.check(game.proc.poll() is None, f"the game ended ({game.proc.returncode}): {game.output()[-800:]}")
        out = subprocess.run(["pactl", "list", "sink-inputs"], env=server.env, capture_output=True,
                             text=True).stdout
        return out if "application.name" in out else None
    return h.wait_until(listed, TUNE_S + 10, "the tune's stream at the sound server", interval=0.1)


def mixer_case(run):
    """The desktop's mixer lists the tune under the game's name, with its
    icon and the role of a game."""
    server = SoundServer(run.work)
    folder = run.copy_stage("mixer")
    make_tune(os.path.join(folder, "o.wav"))
    game = h.Game(run, folder, {"PULSE_SERVER": server.env["PULSE_SERVER"]})
    game.wait_window()
    streams = stream_listed(server, game)
    h.log("sink inputs:\n" + streams)
    for key, value in (("application.name", "ホシワタリ"), ("application.icon_name", "invalid.hoshiwatari.Hoshiwatari"),
                       ("media.role", "game")):
        h.check(f'{key} = "{value}"' in streams, f'the stream lacks {key} = "{value}"')
    closes_at_once(game, "with the tune in the mixer")
    server.stop()


def low_rate_case(run):
    """Tunes of 1, 10, 25 and 49 samples a second, with the sound server
    there: the game outlives their first loop ticks and closes normally."""
    server = SoundServer(run.work)
    for rate in (1, 10, 25, 49):
        folder = run.copy_stage(f"rate-{rate}")
        write_mono_tune(os.path.join(folder, "o.wav"), rate, 1.0)
        game = h.Game(run, folder, {"PULSE_SERVER": server.env["PULSE_SERVER"]})
        game.wait_window()
        # The tune of 1 s plays, then is watched into its second round.
        stream_listed(server, game)
        h.holds(lambda: game.proc.poll() is None, 1.0 + 0.5,
                f"the game running with a tune of {rate} Hz")
        closes_at_once(game, f"a tune of {rate} Hz", server)
    server.stop()


def bgm_off_and_on(game):
    game.find_canvas()
    click_bgm(game)
    h.expect_picture(game.run, game, "stt.bmp", label="bgm-off")
    click_bgm(game)
    h.expect_picture(game.run, game, "stt.bmp", label="bgm-on")


def frozen_server_case(run):
    """The sound server freezes while the tune plays; ＢＧＭ goes off and on,
    and the window closes."""
    server = SoundServer(run.work)
    folder = run.copy_stage("frozen-server")
    make_tune(os.path.join(folder, "o.wav"))
    game = h.Game(run, folder, {"PULSE_SERVER": server.env["PULSE_SERVER"]})
    game.wait_window()
    stream_listed(server, game)   # the tune plays
    server.proc.send_signal(signal.SIGSTOP)
    try:
        bgm_off_and_on(game)
        time.sleep(0.5)
        closes_at_once(game, "with a frozen sound server")
    finally:
        server.proc.send_signal(signal.SIGCONT)
    server.stop()


def silent_server_case(run):
    """A sound server that takes the connection and never answers."""
    path = os.path.join(run.work, "silent-server")
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(16)
    held = []

    def accept():
        while True:
            try:
                held.append(listener.accept()[0])
            except OSError:
                return
    threading.Thread(target=accept, daemon=True).start()
    folder = run.copy_stage("silent-server")
    make_tune(os.path.join(folder, "o.wav"))
    game = h.Game(run, folder, {"PULSE_SERVER": f"unix:{path}"})
    game.wait_window()
    # Past the first tick: the game has tried to play.
    h.wait_until(lambda: held, TUNE_S + 10, "the game's connection to the silent server", interval=0.05)
    bgm_off_and_on(game)
    time.sleep(0.5)
    closes_at_once(game, "with a sound server that never answers")
    h.log(f"connections taken by the silent server: {len(held)}")
    listener.close()


def scenario(run, args):
    cases = {"tune": tune_case, "no-server": no_server_case, "no-sound-layer": no_sound_layer_case,
             "timing": timing_case, "mixer": mixer_case, "low-rate": low_rate_case,
             "frozen-server": frozen_server_case, "silent-server": silent_server_case}
    h.check(args.case in cases, f"--case must be one of {sorted(cases)}")
    cases[args.case](run)


if __name__ == "__main__":
    h.main(scenario, __doc__)
