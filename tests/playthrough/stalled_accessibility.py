# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""An accessibility service that has stopped answering before the game
starts. A D-Bus session of its own with at-spi-bus-launcher, its
accessibility bus (a dbus-daemon of the launcher's) and at-spi2-registryd
on it, switched on as a screen reader switches it (org.a11y.Status
IsEnabled and ScreenReaderEnabled); then one of the three is stopped
(SIGSTOP) and the game is started with no Qt variable:

  registry  at-spi2-registryd stopped
  launcher  at-spi-bus-launcher stopped
  bus       the accessibility bus's dbus-daemon stopped

Each time the window shows with the title picture, a click turns the page,
SIGTERM ends the game with 0 and the table written, and the game has said
on standard error, in one line, that it goes without accessibility.
"""

import os
import signal
import struct
import subprocess

import harness as h

BUS_LAUNCHER = h.BUS_LAUNCHER
REGISTRY = "/usr/libexec/at-spi2-registryd"
NO_ACCESSIBILITY = "hoshiwatari: アクセシビリティ バスが応答しないため、今回は画面読み上げなしで続けます。"
# Far longer than the game may take with a service stopped, far shorter
# than the 25 s that each of Qt's own calls to it would wait.
PROMPT_S = 12

PREPARED = b"ABC       " + struct.pack("<h", 120)
SAVED = PREPARED + bytes(h.TABLE_BYTES - len(PREPARED))


def children(pid):
    """The processes whose parent is pid, as {pid: name}."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        if parent == pid:
            found[int(entry)] = name
    return found


class Services:
    """A D-Bus session with the accessibility bus launcher, its bus and the
    registry on it, switched on."""

    def __init__(self, run, label):
        for program in (BUS_LAUNCHER, REGISTRY):
            h.check(os.access(program, os.X_OK), f"{program} is missing (Debian's at-spi2-core)")
        # A runtime folder for each case: the accessibility bus listens at
        # the same name in each, and a launcher of the case before that is
        # still ending (a stopped one ends late) removes that socket and its
        # folder as it goes, this case's bus's with them.
        runtime = os.path.join(run.work, f"runtime-{label}")
        os.makedirs(runtime, mode=0o700)
        self.session, self.address, env = h.accessibility_session(run, f"a11y-{label}.log", runtime)
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=self.address)

        self.launcher = h.wait_until(lambda: self._child(self.session.pid, "at-spi-bus-laun"), 20,
                                     "at-spi-bus-launcher in the session")
        self.a11y_address = h.wait_until(self._bus_address, 20, "the accessibility bus's address")
        self.bus_daemon = h.wait_until(lambda: self._child(self.launcher, "dbus-daemon"), 20,
                                       "the accessibility bus's dbus-daemon")
        self.registry = h.spawn([REGISTRY, "--use-gnome-session=false"], env=self.env,
                                stdout=os.path.join(run.work, f"registry-{label}.log"), stderr=subprocess.STDOUT)
        h.wait_until(lambda: self._has_owner(self.a11y_address, "org.a11y.atspi.Registry"), 20,
                     "the registry on the accessibility bus", interval=0.05)
        for switch in ("IsEnabled", "ScreenReaderEnabled"):
            self._send(self.address, "--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                       "string:org.a11y.Status", f"string:{switch}", "variant:boolean:true")
        h.log(f"accessibility bus {self.a11y_address} switched on in session {self.address}")
        self.stopped = None

    def _send(self, address, *args):
        out = subprocess.run(["dbus-send", f"--bus={address}", "--print-reply", "--reply-timeout=5000", *args],
                             env=self.env, capture_output=True, text=True, timeout=20)
        return out.stdout if out.returncode == 0 else None

    def _child(self, parent, name):
        found = [pid for pid, n in children(parent).items() if n == name]
        return found[0] if found else None

    def _bus_address(self):
        out = self._send(self.address, "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
        if not out or 'string "' not in out:
            return None
        return out.split('string "', 1)[1].split('"', 1)[0] or None

    def _has_owner(self, address, name):
        out = self._send(address, "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus.NameHasOwner", f"string:{name}")
        return bool(out) and "boolean true" in out

    def stop(self, which):
        self.stopped = {"registry": self.registry.pid, "launcher": self.launcher, "bus": self.bus_daemon}[which]
        os.kill(self.stopped, signal.SIGSTOP)

        def stopped():
            with open(f"/proc/{self.stopped}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "T"
        h.wait_until(stopped, 10, f"the {which} to stop")
        h.log(f"{which} (pid {self.stopped}) stopped")

    def end(self):
        if self.stopped is not None:
            os.kill(self.stopped, signal.SIGCONT)
        h.end_process(self.registry)
        h.end_process(self.session)


def stalled(run, which):
    # An X server of its own for each: the pointer starts from nowhere.
    run.new_display()
    services = Services(run, which)
    try:
        services.stop(which)
        folder = run.copy_stage(which)
        score = os.path.join(folder, h.SCORE_FILE)
        with open(score, "wb") as f:
            f.write(PREPARED)
        game = h.Game(run, folder, {"DBUS_SESSION_BUS_ADDRESS": services.address, "QT_ACCESSIBILITY": None,
                                    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None, "AT_SPI_BUS_ADDRESS": None})
        game.wait_window(timeout=PROMPT_S)
        game.find_canvas(timeout=PROMPT_S)
        game.click_canvas(0.5, 0.5)
        h.expect_picture(run, game, "open0.bmp", timeout=PROMPT_S)
        game.send(signal.SIGTERM)
        code = game.wait_exit(timeout=PROMPT_S)
        h.check(code == 0, f"{which}: exit status {code}: {game.output()}")
        with open(score, "rb") as f:
            data = f.read()
        h.check(data == SAVED, f"{which}: scr.dat is\n  {data.hex()}\nnot\n  {SAVED.hex()}")
        lines = game.output().splitlines()
        h.check(lines == [NO_ACCESSIBILITY], f"{which}: the game said {lines!r}, not only {NO_ACCESSIBILITY!r}")
        h.log(f"{which}: window, click and SIGTERM handled; said {lines[0]!r}")
    finally:
        services.end()


CASES = [("registry",), ("launcher",), ("bus",)]


def scenario(run, args):
    h.run_cases(args, CASES, lambda which: (h.log(f"case {which}"), stalled(run, which)))


if __name__ == "__main__":
    h.main(scenario, __doc__)
