"""The tune on a real sound device: a private PulseAudio server with a null
sink, recorded at its monitor. The game keeps silent for one tune length
after start-up, then plays the tune and starts it again when it ends. With
no sound server at all, or without its sound layer, the game plays silently
and closes normally.

Cases: tune (skipped, exit 77, only when the sound server cannot start),
no-server and no-sound-layer."""

import array
import os
import subprocess
import sys
import time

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
        self.socket = os.path.join(base, "native")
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


def plays_silently(run, folder, env, what):
    """The story goes on, and the game outlives the moment the tune would
    start and closes normally."""
    game = h.Game(run, folder, env)
    game.wait_window()
    game.find_canvas()
    h.expect_picture(run, game, "stt.bmp")
    game.click_canvas(0.5, 0.5)
    h.expect_picture(run, game, "open0.bmp")
    # Past the moment the tune would start.
    time.sleep(TUNE_S + 1.5)
    h.check(game.proc.poll() is None, f"the game ended ({game.proc.returncode}) {what}")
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
    h.check("the sound layer cannot be loaded" in said, f"no word of the missing sound layer: {said[-500:]}")


def scenario(run, args):
    cases = {"tune": tune_case, "no-server": no_server_case, "no-sound-layer": no_sound_layer_case}
    h.check(args.case in cases, f"--case must be one of {sorted(cases)}")
    cases[args.case](run)


if __name__ == "__main__":
    h.main(scenario, __doc__)
