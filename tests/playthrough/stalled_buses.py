# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""Bus addresses that cannot be used and buses that never finish their
handshake, each given to the game as its accessibility bus
(AT_SPI_BUS_ADDRESS, with no session bus) and as its session bus
(DBUS_SESSION_BUS_ADDRESS):

  bad-escape     a '%' followed by no hex digits (%ZZ)
  dot-escape     a '%' followed by a dot (%.5)
  cut-escape     an escape cut short at the end (%4)
  unixexec       a program to start as the bus
  ok-silent      a socket that answers AUTH with OK, then says nothing more
  first-stalls   one that answers the first connection's AUTH, then stops
                 taking connections at all
  garbage        one that answers with bytes that are no D-Bus
  tcp-silent     a tcp listener on 127.0.0.1 that never takes the connection

and a real dbus-daemon, stopped (SIGSTOP), as the session bus (stopped).

Each time the window shows with the title picture (the time it took is
logged; the aim is 1.5 s), a click turns the page, SIGTERM ends the game
with 0 and the table written, and the game has said in one line on
standard error that it goes without the bus.
"""

import os
import signal
import socket
import struct
import subprocess
import threading

import harness as h

NO_ACCESSIBILITY = "hoshiwatari: アクセシビリティ バスが応答しないため、今回は画面読み上げなしで続けます。"
NO_SESSION_BUS = "hoshiwatari: セッション バスが応答しないため、今回は画面読み上げなしで続けます。"
# Far longer than the game may take, far shorter than for good.
PROMPT_S = 12
PREPARED = b"ABC       " + struct.pack("<h", 120)
SAVED = PREPARED + bytes(h.TABLE_BYTES - len(PREPARED))


class FakeBus:
    """A listener that behaves as one of the broken buses. Its threads only
    ever read and wait: they end with the scenario."""

    def __init__(self, work, behaviour):
        self.behaviour = behaviour
        self.held = []   # every connection taken, kept open
        if behaviour == "tcp-silent":
            self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            self.listener.bind(("127.0.0.1", 0))
            self.listener.listen(16)
            self.address = f"tcp:host=127.0.0.1,port={self.listener.getsockname()[1]}"
            return   # never accepted: the kernel completes the connection, nobody reads it
        path = os.path.join(work, f"bus-{behaviour}-{len(os.listdir(work))}")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(16)
        self.address = f"unix:path={path}"
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        first = True
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            self.held.append(conn)
            threading.Thread(target=self._talk, args=(conn, first), daemon=True).start()
            if self.behaviour == "first-stalls":
                # No more connections taken: the queue fills, and a
                # connect() after that waits.
                self.listener.listen(0)
                return
            first = False

    def _talk(self, conn, first):
        try:
            line = b""
            while b"\r\n" not in line:
                chunk = conn.recv(256)
                if not chunk:
                    return
                line += chunk
            if self.behaviour in ("ok-silent", "first-stalls") and first or self.behaviour == "ok-silent":
                conn.sendall(b"OK 0123456789abcdef0123456789abcdef\r\n")
            elif self.behaviour == "garbage":
                conn.sendall(b"\x00\xff\xfeHELLO? \x01\x02\x03 not a bus\r\nDATA zz\r\n")
            while conn.recv(4096):
                pass   # read, never answered
        except OSError:
            pass

    def close(self):
        for conn in self.held:
            conn.close()
        self.listener.close()


class StoppedDaemon:
    """A real session bus, stopped."""

    def __init__(self, run):
        self.proc = h.spawn(["dbus-daemon", "--session", "--nofork", "--print-address"],
                            stdout=subprocess.PIPE, stderr=os.path.join(run.work, "stopped-daemon.log"))
        self.address = self.proc.stdout.readline().decode().strip()
        h.check(self.address, "dbus-daemon gave no address")
        os.kill(self.proc.pid, signal.SIGSTOP)

        def stopped():
            with open(f"/proc/{self.proc.pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "T"
        h.wait_until(stopped, 10, "the session bus to stop")
        h.log(f"session bus {self.address} (pid {self.proc.pid}) stopped")

    def close(self):
        os.kill(self.proc.pid, signal.SIGCONT)
        h.end_process(self.proc)


MALFORMED = {
    "bad-escape": "unix:path=/run/user/0/bus%ZZ",
    "dot-escape": "unix:path=/x%.5",
    "cut-escape": "unix:path=/x%4",
    "unixexec": "unixexec:path=/bin/sleep,argv0=sleep,argv1=1000",
}
STALLING = ("ok-silent", "first-stalls", "garbage", "tcp-silent")


def play(run, label, bus_variable, address, line, times):
    # An X server of its own for each: the pointer starts from nowhere.
    run.new_display()
    folder = run.copy_stage(label)
    score = os.path.join(folder, h.SCORE_FILE)
    with open(score, "wb") as f:
        f.write(PREPARED)
    env = {"DBUS_SESSION_BUS_ADDRESS": None, "AT_SPI_BUS_ADDRESS": None, "QT_ACCESSIBILITY": None,
           "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None, bus_variable: address}
    game = h.Game(run, folder, env)
    game.wait_window(timeout=PROMPT_S)
    times.append((label, h.time.monotonic() - game.started))
    game.find_canvas(timeout=PROMPT_S)
    game.click_canvas(0.5, 0.5)
    h.expect_picture(run, game, "open0.bmp", timeout=PROMPT_S)
    game.send(signal.SIGTERM)
    code = game.wait_exit(timeout=PROMPT_S)
    h.check(code == 0, f"{label}: exit status {code}: {game.output()}")
    with open(score, "rb") as f:
        data = f.read()
    h.check(data == SAVED, f"{label}: scr.dat is\n  {data.hex()}\nnot\n  {SAVED.hex()}")
    lines = game.output().splitlines()
    h.check(lines == [line], f"{label}: the game said {lines!r}, not only {line!r}")
    h.log(f"{label}: window, click and SIGTERM handled; said {lines[0]!r}")


VARIABLES = (("accessibility", "AT_SPI_BUS_ADDRESS", NO_ACCESSIBILITY),
             ("session", "DBUS_SESSION_BUS_ADDRESS", NO_SESSION_BUS))


def scenario(run, args):
    times = []
    chosen = lambda name: args.case in (None, name)
    for name, address in MALFORMED.items():
        if chosen(name):
            for which, variable, line in VARIABLES:
                play(run, f"{name}-{which}", variable, address, line, times)
    for behaviour in STALLING:
        if chosen(behaviour):
            for which, variable, line in VARIABLES:
                bus = FakeBus(run.work, behaviour)
                try:
                    play(run, f"{behaviour}-{which}", variable, bus.address, line, times)
                finally:
                    bus.close()
    if chosen("stopped"):
        daemon = StoppedDaemon(run)
        try:
            play(run, "stopped-session", "DBUS_SESSION_BUS_ADDRESS", daemon.address, NO_SESSION_BUS, times)
        finally:
            daemon.close()
    h.check(times, f"no case {args.case}")
    h.log("window after: " + ", ".join(f"{label} {t:.2f} s" for label, t in times))
    h.log(f"slowest window: {max(t for _, t in times):.2f} s (aim: 1.5 s)")


if __name__ == "__main__":
    h.main(scenario, __doc__)
