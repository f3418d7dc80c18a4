# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""Every way of not getting a display ends the same: one Japanese line on
standard error naming the display and why, nothing else, status 1, within a
few seconds.

  wayland-silent   no DISPLAY; WAYLAND_DISPLAY names a socket that takes
                   the connection and never answers
  wayland-closing  the same with a socket that closes every connection
  x-gone           an X server that answers the game's first connection and
                   refuses every later one (Qt's own): gone in between
  bogus-platform   `-platform bogus` on a working X server
  wrong-cookie     an X server started with -auth and the game holding
                   another cookie
  no-cookie        the same with no cookie at all
"""

import os
import socket
import struct
import subprocess
import threading
import time

import harness as h

# Far longer than the game may take to give up, far shorter than never.
ENDS_WITHIN_S = 10


def line(display, reason):
    return f"hoshiwatari: ディスプレイ「{display}」を開くことができません（{reason}）。"


def bare_env(run, **extra):
    """A session with no display of this machine in it."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY", "QT_QPA_PLATFORM",
                        "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
    env.update(XDG_RUNTIME_DIR=run.runtime_dir, PULSE_SERVER="unix:/nonexistent", LANG="C.UTF-8")
    env.update(extra)
    return env


def ends_with_line(run, label, env, expected, args=()):
    folder = run.copy_stage(label)
    log_path = os.path.join(run.work, f"game-{label}.log")
    started = time.monotonic()
    proc = h.spawn([os.path.join(folder, h.EXE), *args], env=env, cwd=run.work,
                   stdout=log_path, stderr=subprocess.STDOUT)
    try:
        code = proc.wait(ENDS_WITHIN_S)
    except subprocess.TimeoutExpired:
        raise h.Failure(f"{label}: still running after {ENDS_WITHIN_S} s")
    took = time.monotonic() - started
    with open(log_path, "rb") as f:
        said = f.read().decode(errors="replace").splitlines()
    h.check(code == 1, f"{label}: exit status {code} (a negative one is a signal), said {said!r}")
    h.check(said == [expected], f"{label}: said {said!r}, not only {expected!r}")
    h.check(not os.path.exists(os.path.join(folder, h.SCORE_FILE)), f"{label}: a ranking was made")
    h.log(f"{label}: status 1 after {took:.2f} s, said {said[0]!r}")


class Listener:
    """A unix socket (a path, or an abstract name starting with a zero
    byte) whose connections are handed to `serve`, one thread each; with
    no `serve` it never takes them at all, as a program that has stopped."""

    def __init__(self, address, serve=None):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.bind(address)
        self.sock.listen(16)
        self.held = []
        if serve is not None:
            self.count = 0
            threading.Thread(target=self._accept, args=(serve,), daemon=True).start()

    def _accept(self, serve):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.count += 1
            self.held.append(conn)
            threading.Thread(target=serve, args=(conn, self.count), daemon=True).start()

    def close(self):
        for conn in self.held:
            conn.close()
        self.sock.close()


def x_setup_reply():
    """A successful X connection setup: one 1024 x 768 screen of depth 24."""
    vendor = b"hw\0\0"
    fmt = struct.pack("<BBB5x", 24, 32, 32)
    visual = struct.pack("<IBBHIIII", 0x21, 4, 8, 256, 0xff0000, 0xff00, 0xff, 0)
    depth = struct.pack("<BxHxxxx", 24, 1) + visual
    screen = struct.pack("<IIIIIHHHHHHIBBBB", 0x100, 0x20, 0xffffff, 0, 0, 1024, 768, 270, 203, 1, 1,
                         0x21, 0, 0, 24, 1) + depth
    fixed = struct.pack("<IIIIHHBBBBBBBBxxxx", 0, 0x200000, 0x1fffff, 0, 2, 65535, 1, 1, 0, 0, 32, 32, 8, 255)
    body = fixed + vendor + fmt + screen
    return struct.pack("<BxHHH", 1, 11, 0, len(body) // 4) + body


def free_display_number():
    with open("/proc/net/unix") as f:
        taken = f.read()
    n = 4300
    while f"/tmp/.X11-unix/X{n}" in taken or os.path.exists(f"/tmp/.X11-unix/X{n}"):
        n += 1
    return n


def wayland_silent(run):
    listener = Listener(os.path.join(run.runtime_dir, "hw-silent"))
    try:
        ends_with_line(run, "wayland-silent", bare_env(run, WAYLAND_DISPLAY="hw-silent"),
                       line("hw-silent", "Wayland の合成サーバーが応答しません"))
    finally:
        listener.close()


def wayland_closing(run):
    listener = Listener(os.path.join(run.runtime_dir, "hw-closing"), lambda conn, _n: conn.close())
    try:
        ends_with_line(run, "wayland-closing", bare_env(run, WAYLAND_DISPLAY="hw-closing"),
                       line("hw-closing", "Wayland の合成サーバーが接続を切りました"))
    finally:
        listener.close()


def x_gone(run):
    def serve(conn, n):
        if n > 1:
            conn.close()   # gone for everybody after the first
            return
        conn.recv(4096)    # the setup request
        conn.sendall(x_setup_reply())
    number = free_display_number()
    # The abstract name libxcb tries first: no file left behind.
    listener = Listener(f"\0/tmp/.X11-unix/X{number}", serve)
    try:
        ends_with_line(run, "x-gone", bare_env(run, DISPLAY=f":{number}"),
                       line(f":{number}", "X サーバーへの接続に失敗しました"))
        h.check(listener.count >= 2, f"x-gone: only {listener.count} connection came: Qt never tried its own")
    finally:
        listener.close()


def bogus_platform(run):
    display = run.display.name
    ends_with_line(run, "bogus-platform", bare_env(run, DISPLAY=display),
                   line(display, "Qt に「bogus」という画面の種類がありません"), args=("-platform", "bogus"))


def authority(path, cookie):
    """An X authority file with one MIT-MAGIC-COOKIE-1 for every display."""
    def counted(b):
        return struct.pack(">H", len(b)) + b
    with open(path, "wb") as f:
        f.write(struct.pack(">H", 0xFFFF) + counted(b"") + counted(b"") + counted(b"MIT-MAGIC-COOKIE-1")
                + counted(cookie))


def x_with_auth(run):
    """Xvfb accepting only the cookie in its -auth file; its display name."""
    server_auth = os.path.join(run.work, "server.xauth")
    authority(server_auth, bytes(range(16)))
    read_end, write_end = os.pipe()
    h.spawn(["Xvfb", "-displayfd", str(write_end), "-auth", server_auth, "-nolisten", "tcp", "-screen", "0",
             "640x480x24"], stdout=subprocess.DEVNULL, stderr=os.path.join(run.work, "xvfb-auth.log"),
            pass_fds=(write_end,))
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as f:
        while not number.endswith(b"\n"):
            chunk = f.read(1)
            h.check(chunk, "Xvfb -auth reported no display number")
            number += chunk
    return ":" + number.decode().strip()


def wrong_cookie(run):
    display = x_with_auth(run)
    client_auth = os.path.join(run.work, "client.xauth")
    authority(client_auth, bytes(range(16, 32)))
    refused = line(display, "X サーバーが接続を許可しませんでした")
    ends_with_line(run, "wrong-cookie", bare_env(run, DISPLAY=display, XAUTHORITY=client_auth), refused)
    ends_with_line(run, "no-cookie", bare_env(run, DISPLAY=display, XAUTHORITY=os.path.join(run.work, "none")),
                   refused)


CASES = [
    ("wayland-silent", wayland_silent),
    ("wayland-closing", wayland_closing),
    ("x-gone", x_gone),
    ("bogus-platform", bogus_platform),
    ("wrong-cookie", wrong_cookie),
]


def scenario(run, args):
    h.run_cases(args, CASES, lambda name, case: (h.log(f"case {name}"), case(run)))


if __name__ == "__main__":
    h.main(scenario, __doc__)
