# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""Orca started plainly, as from a terminal or an autostart entry: it
switches accessibility on (org.a11y.Status IsEnabled) but not the desktop's
screen-reader switch (ScreenReaderEnabled stays false, no gsettings key).
The game, started without --sound-cues, must know the screen reader by what
it does and tell the flight by sound.

Orca runs once per user: the whole session (its bus, the accessibility bus
and registry, Orca and the game) runs as the run's user of its own, so that
nothing of the machine's users is touched and no other Orca is in the way.
(A user namespace would do as well, but a chroot, where Debian 13's runs
happen, allows none.)

The player presses the space bar through the story until the cues' tone is
heard from the sound server's monitor; the cues' stream (role a11y) is
listed at the server; when Orca ends, the tone stops with the hero in
mid-air, held there by beats; SIGTERM ends the game with 0."""

import os
import shutil
import signal
import subprocess
import time

import by_ear
import harness as h
import sound

ORCA = "/usr/bin/orca"
REGISTRY = "/usr/libexec/at-spi2-registryd"
A11Y_ROLE = 'media.role = "a11y"'


class PlainUser:
    """The run's user of its own (harness.OwnUser: a uid no account or
    process holds, named in this run's private copies of passwd and group),
    with what this session needs of it: its environment without the
    machine's buses, and busctl as that user."""

    def __init__(self, run):
        if os.geteuid() != 0:
            raise h.Skip("a user of its own needs root to be made")
        self.own = h.OwnUser(run.work, "plain")
        self.uid, self.home, self.runtime = self.own.uid, self.own.home, self.own.runtime
        self.wrapper = self.own.command([])
        self.env = dict(self.own.env(run.display.env), LC_ALL="C.UTF-8")
        for key in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "QT_ACCESSIBILITY",
                    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "PULSE_SERVER"):
            self.env.pop(key, None)

    def give(self, path):
        """Makes a folder and all in it the user's."""
        for root, dirs, files in os.walk(path):
            for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                os.chown(name, self.uid, self.uid)

    def run(self, *args, address):
        return subprocess.run(self.wrapper + list(args), env=dict(self.env, DBUS_SESSION_BUS_ADDRESS=address),
                              capture_output=True, text=True, timeout=20)


class Session:
    """The user's D-Bus session with the accessibility bus launcher and the
    registry, and Orca started plainly in it."""

    def __init__(self, run, user):
        for program in (ORCA, REGISTRY, h.BUS_LAUNCHER):
            h.check(os.access(program, os.X_OK), f"{program} is missing (Debian's orca, at-spi2-core)")
        self.user = user
        env = dict(user.env)
        # Without a display the launcher leaves the X root window alone:
        # the game finds the bus through the session only.
        env.pop("DISPLAY", None)
        read_end, write_end = os.pipe()
        script = f'echo "$DBUS_SESSION_BUS_ADDRESS" >&{write_end}; exec {h.BUS_LAUNCHER} --launch-immediately'
        self.proc = h.spawn(user.wrapper + ["dbus-run-session", "--", "sh", "-c", script], env=env,
                            stdout=os.path.join(run.work, "session.log"), stderr=subprocess.STDOUT,
                            pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as f:
            self.address = f.readline().strip()
        h.check(self.address, "dbus-run-session gave no session address")
        self.a11y = h.wait_until(self._a11y_address, 20, "the accessibility bus's address", interval=0.05)
        self.registry = h.spawn(user.wrapper + [REGISTRY, "--use-gnome-session=false"],
                                env=dict(env, DBUS_SESSION_BUS_ADDRESS=self.address),
                                stdout=os.path.join(run.work, "registry.log"), stderr=subprocess.STDOUT)
        self.orca = None

    def _a11y_address(self):
        out = self.user.run("busctl", f"--address={self.address}", "call", "org.a11y.Bus", "/org/a11y/bus",
                            "org.a11y.Bus", "GetAddress", address=self.address)
        return out.returncode == 0 and out.stdout.startswith('s "') and out.stdout[3:].strip().rstrip('"')

    def switch(self, name):
        out = self.user.run("busctl", f"--address={self.address}", "get-property", "org.a11y.Bus", "/org/a11y/bus",
                            "org.a11y.Status", name, address=self.address)
        return out.stdout.strip()

    def listeners(self):
        """The names of the programs on the accessibility bus that listen
        to the registry's events."""
        out = self.user.run("busctl", f"--address={self.a11y}", "call", "org.a11y.atspi.Registry",
                            "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "GetRegisteredEvents",
                            address=self.address)
        if out.returncode != 0:
            return set()
        buses = set(out.stdout.split('"')[1::4])
        names = set()
        for bus in buses:
            name = self.user.run("busctl", f"--address={self.a11y}", "get-property", bus,
                                 "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible", "Name",
                                 address=self.address)
            if name.stdout.startswith('s "'):
                names.add(name.stdout.strip()[3:-1])
        return names

    def start_orca(self, run):
        # Speech into a sound server of its own: the game's monitor hears
        # the game alone, and Orca is not held up by a speech server that
        # has nowhere to speak.
        speech = os.path.join(run.work, "speech")
        os.makedirs(speech)
        self.speech = sound.SoundServer(speech)
        os.chmod(speech, 0o755)
        open_to_all(self.speech)
        env = dict(self.user.env, DBUS_SESSION_BUS_ADDRESS=self.address, PULSE_SERVER=f"unix:{self.speech.socket}")
        self.orca = h.spawn(self.user.wrapper + [ORCA], env=env,
                            stdout=os.path.join(run.work, "orca.log"), stderr=subprocess.STDOUT)
        h.wait_until(lambda: "orca" in self.listeners(), 60, "Orca listening on the accessibility bus",
                     interval=0.2)
        h.log(f"Orca listens; IsEnabled {self.switch('IsEnabled')}, "
              f"ScreenReaderEnabled {self.switch('ScreenReaderEnabled')}")

    def end_orca(self):
        h.end_process(self.orca)
        h.wait_until(lambda: "orca" not in self.listeners(), 20, "Orca's listeners gone", interval=0.1)
        h.log("Orca ended")


def open_to_all(server):
    """The sound server's socket, for the user of its own too."""
    os.chmod(os.path.dirname(server.socket), 0o755)
    os.chmod(server.socket, 0o777)


def streams(server):
    return subprocess.run(["pactl", "list", "sink-inputs"], env=server.env, capture_output=True,
                          text=True, timeout=20).stdout


def scenario(run, _args):
    user = PlainUser(run)
    session = Session(run, user)
    session.start_orca(run)
    h.check(session.switch("IsEnabled") == "b true", f"Orca left IsEnabled at {session.switch('IsEnabled')}")
    h.check(session.switch("ScreenReaderEnabled") == "b false",
            f"ScreenReaderEnabled is {session.switch('ScreenReaderEnabled')}: not a plain start")

    server = sound.SoundServer(run.work)
    open_to_all(server)
    folder = run.copy_stage("plain-orca")
    by_ear.silent_tune(os.path.join(folder, "o.wav"))
    user.give(folder)
    ear = by_ear.Ear(server, os.path.join(run.work, "monitor.raw"))
    h.wait_until(lambda: ear.seconds() >= 1.5, 15, "1.5 s heard from the monitor")
    env = {"PULSE_SERVER": server.env["PULSE_SERVER"], "DBUS_SESSION_BUS_ADDRESS": session.address,
           "HOME": user.home, "XDG_RUNTIME_DIR": user.runtime, "QT_ACCESSIBILITY": None,
           "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None, "AT_SPI_BUS_ADDRESS": None}
    game = h.Game(run, folder, env, wrapper=user.wrapper)
    game.wait_window()

    player = by_ear.Player(run, ear)
    started = time.monotonic()
    while not by_ear.tone_for(player, 0.7):
        h.check(game.proc.poll() is None, f"the game ended ({game.proc.returncode}): {game.output()[-800:]}")
        h.check(time.monotonic() - started < 40, "no tone after 40 s of presses with Orca running")
        player.press()
    first = player.until("at the flight's start", 2, lambda *_: len(player.heard) >= 5)
    h.log(f"the tone starts at {first:.1f} with Orca started plainly")
    listed = streams(server)
    h.check(A11Y_ROLE in listed, f"no stream of the role a11y at the sound server:\n{listed}")
    h.log("the cues' stream is listed: " + A11Y_ROLE)

    # Held in mid-air while Orca runs, the tone goes on.
    held_from = time.monotonic()
    player.until("held with Orca running", 4, lambda *_: time.monotonic() - held_from >= 2, aim=by_ear.HOLD)
    # Orca ends while the player goes on beating: the tone stops, with the
    # hero still in mid-air.
    ended_at = time.monotonic()
    session.orca.terminate()
    try:
        player.until("after Orca's end", 8, lambda *_: False, aim=by_ear.HOLD)
    except by_ear.ToneStopped:
        pass
    stopped_at, last = player.heard[-1]
    h.check(stopped_at >= ended_at, "the tone stopped before Orca was ended")
    h.check(25 <= last <= 75 and player.beats < by_ear.BEATS_TO_GOAL - 2,
            f"the tone stopped at {last:.1f} after {player.beats} beats: a fall, the wings or the goal")
    h.log(f"the tone stopped at {last:.1f}, {stopped_at - ended_at:.1f} s after Orca was told to end")
    session.end_orca()
    game.send(signal.SIGTERM)
    h.check(game.wait_exit() == 0, "the game did not end with 0 after SIGTERM")
    ear.close()
    server.stop()
    session.speech.stop()
    h.end_process(session.registry)
    h.end_process(session.proc)
    shutil.rmtree(user.home, ignore_errors=True)


if __name__ == "__main__":
    h.main(scenario, __doc__, own_mounts=lambda args: True)
