# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""Play-through harness for ホシワタリ.

Runs the staged game from a fresh copy of its folder in a private X server
(Xvfb, 1024 x 768, with openbox as the window manager), drives it with
xdotool clicks and judges what the player would see from screenshots.

Each scenario file builds on `main()`: it receives a `Run` with the stage
folder, a work folder and helpers to start the display and the game.
Everything started here is ended when the scenario ends, also on failure;
children die with the harness (PR_SET_PDEATHSIG) if it is killed.

Standard library only. Screenshots are read as binary PPM from
ImageMagick's `import`; the game's pictures are scaled to the canvas size by
ImageMagick's `convert` and read the same way.
"""

import argparse
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

TITLE = "ホシワタリ"
# The language every game runs in unless a scenario gives another: the
# game's own Japanese, whatever this machine's locale.
FIXED_LANGUAGE = {"LANG": "C.UTF-8", "LANGUAGE": None, "LC_ALL": None, "LC_MESSAGES": None}
SCREEN_W, SCREEN_H = 1024, 768
EXE = "hoshiwatari"
PICTURES = ("stt.bmp", "open0.bmp", "open1.bmp", "end0.bmp", "end1.bmp")
SCORE_FILE = "scr.dat"
TABLE_BYTES = 60
SKIP_CODE = 77
IMPORT = "/usr/bin/import"
CONVERT = "/usr/bin/convert"


class Failure(Exception):
    """A scenario's check did not hold."""


class Skip(Exception):
    """The scenario cannot run here (e.g. no sound server could start)."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(*parts):
    print(f"[{time.strftime('%H:%M:%S')}]", *parts, flush=True)


def wait_until(probe, timeout, what, interval=0.02):
    """Calls probe() until it returns something true; returns that value.
    Fails with `what` and the last value seen after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() >= deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what} (last: {last!r})")
        time.sleep(interval)


def wait_settled(probe, timeout, what, looks=5, interval=0.05):
    """Calls probe() until it gives the same true value `looks` times in a
    row (a window manager frames and places a window in steps); returns it."""
    seen = []

    def settled():
        seen.append(probe())
        return (len(seen) >= looks and seen[-1] and all(v == seen[-1] for v in seen[-looks:])
                and seen[-1])
    return wait_until(settled, timeout, f"{what} to settle", interval=interval)


def holds(probe, seconds, what, interval=0.05):
    """Fails at once when probe() gives something false within `seconds`:
    for what must not happen (a page turned by itself, a window that
    wanders off). Waiting for the moment a fault would have shown is the
    caller's part; this only watches."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        check(value, f"{what} did not hold (got {value!r})")
        if time.monotonic() >= deadline:
            return value
        time.sleep(interval)


# --- processes ------------------------------------------------------------

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1
_children = []
_own_users = []


def _die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
    # A group of its own, so that what the child starts in turn (the session
    # bus of dbus-run-session, the accessibility bus it activates) ends with it.
    os.setpgid(0, 0)


def spawn(args, env=None, cwd=None, stdout=None, stderr=None, pass_fds=()):
    """Starts a child that is ended at the scenario's end (and dies with us).
    stdout and stderr may be file paths: the child writes there."""
    opened = []

    def target(where):
        if isinstance(where, str):
            opened.append(open(where, "wb"))
            return opened[-1]
        return where
    try:
        proc = subprocess.Popen(args, env=env, cwd=cwd, stdout=target(stdout),
                                stderr=target(stderr), stdin=subprocess.DEVNULL,
                                pass_fds=pass_fds, preexec_fn=_die_with_parent)
    finally:
        for f in opened:
            f.close()
    _children.append(proc)
    return proc


def end_process(proc, grace=3.0):
    """Ends one child we started: SIGTERM, then SIGKILL after `grace` s."""
    if proc.poll() is None:
        try:
            proc.terminate()
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(5)
    _end_group(proc.pid)
    if proc in _children:
        _children.remove(proc)


def _end_group(pgid):
    """Ends whatever is left of a child's process group: the helpers that it
    started and that outlive it."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(pgid, sig)
        except (ProcessLookupError, PermissionError):
            return
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            try:
                os.killpg(pgid, 0)
            except (ProcessLookupError, PermissionError):
                return
            time.sleep(0.02)


def end_all_children():
    for proc in reversed(list(_children)):
        try:
            end_process(proc)
        except Exception:  # keep ending the others
            traceback.print_exc()
    # What a user of the run's own still runs (speech-dispatcher leaves its
    # starter's group) is the run's too.
    for user in _own_users:
        user.end_processes()


# --- mounts and a user of our own ----------------------------------------

def _mount_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/mnt")


def private_mounts():
    """Runs this script again, once, in a mount namespace of its own, so that
    what it mounts (the name of a user of its own, an overlay over the
    system) is seen by it and its children alone and goes with them. The
    machine's own mounts are left as they are."""
    if _mount_namespace(os.getpid()) != _mount_namespace(os.getppid()):
        return
    with open("/proc/self/mountinfo") as f:
        root_mounted = any(line.split()[4] == "/" for line in f)
    # In a chroot the root is no mount of its own to make private: the
    # mounts around it are whoever made the chroot's (tools/test-on.sh makes
    # them private).
    propagation = "private" if root_mounted else "unchanged"
    os.execvp("unshare", ["unshare", "--mount", "--propagation", propagation, "--",
                          sys.executable] + sys.argv)


class OwnUser:
    """A user that exists for one run only: a uid that no account and no
    process holds here, named in copies of /etc/passwd and /etc/group that
    are bound over the machine's inside this run's mounts
    (`private_mounts`), with a home and a runtime folder in the work folder.
    Programs that allow one copy per user (Orca) then never meet another
    run's, nor the machine's own. Needs root."""

    def __init__(self, work, label):
        check(os.geteuid() == 0, "a user of the test's own needs root")
        check(_mount_namespace(os.getpid()) != _mount_namespace(os.getppid()),
              "a user of the test's own needs private_mounts() first")
        # Our pid is unique among the runs alive now; the uid stays below the
        # 32-bit ids that mark "no user".
        self.uid = 200000 + os.getpid()
        self.name = f"hw-{label}-{os.getpid()}"
        with open("/etc/passwd") as f:
            accounts = f.read()
        check(f":{self.uid}:" not in accounts, f"uid {self.uid} already has an account here")
        check(not self.processes(), f"uid {self.uid} already runs processes here")
        os.chmod(work, 0o711)   # the user reaches its folders inside
        self.home = os.path.join(work, f"home-{self.name}")
        self.runtime = os.path.join(work, f"runtime-{self.name}")
        for d in (self.home, self.runtime):
            os.makedirs(d, mode=0o700)
            os.chown(d, self.uid, self.uid)
        for table, line in (("passwd", f"{self.name}:x:{self.uid}:{self.uid}::{self.home}:/usr/sbin/nologin\n"),
                            ("group", f"{self.name}:x:{self.uid}:\n")):
            copy = os.path.join(work, f"etc-{table}")
            with open(f"/etc/{table}") as f, open(copy, "w") as out:
                out.write(f.read() + line)
            os.chmod(copy, 0o644)
            subprocess.run(["mount", "--bind", copy, f"/etc/{table}"], check=True)
        _own_users.append(self)
        log(f"user {self.name} (uid {self.uid}) for this run")

    def processes(self):
        """The pids of this user's processes, ended ones (zombies) left out."""
        found = []
        for entry in os.listdir("/proc"):
            try:
                if entry.isdigit() and os.stat(f"/proc/{entry}").st_uid == self.uid:
                    with open(f"/proc/{entry}/stat") as f:
                        if f.read().rsplit(")", 1)[1].split()[0] != "Z":
                            found.append(int(entry))
            except OSError:
                continue
        return found

    def end_processes(self):
        for sig in (signal.SIGTERM, signal.SIGKILL):
            for pid in self.processes():
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + 2
            while self.processes() and time.monotonic() < deadline:
                time.sleep(0.02)

    def command(self, args):
        """`args` run as this user."""
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.uid}", "--clear-groups", "--"] + list(args)

    def env(self, base):
        """`base` with this user's home and runtime folder."""
        return dict(base, HOME=self.home, USER=self.name, LOGNAME=self.name, XDG_RUNTIME_DIR=self.runtime,
                    XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                    XDG_DATA_HOME=os.path.join(self.home, "data"),
                    XDG_CACHE_HOME=os.path.join(self.home, "cache"))


# --- images ---------------------------------------------------------------

class Image:
    """8-bit RGB pixels, row by row."""

    def __init__(self, width, height, data):
        check(len(data) == width * height * 3, f"image data of {len(data)} bytes for {width}x{height}")
        self.width, self.height, self.data = width, height, bytes(data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def crop(self, x, y, w, h):
        check(0 <= x and 0 <= y and x + w <= self.width and y + h <= self.height,
              f"crop {w}x{h}+{x}+{y} outside {self.width}x{self.height}")
        rows = [self.data[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3]
                for r in range(h)]
        return Image(w, h, b"".join(rows))

    def pixels(self, x0=0, y0=0, x1=None, y1=None):
        """Yields (x, y, (r, g, b)) over the box [x0, x1) x [y0, y1)."""
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        d, w = self.data, self.width
        for y in range(y0, y1):
            base = y * w * 3
            for x in range(x0, x1):
                i = base + x * 3
                yield x, y, (d[i], d[i + 1], d[i + 2])

    def count(self, predicate, box=None):
        box = box or (0, 0, self.width, self.height)
        return sum(1 for _, _, p in self.pixels(*box) if predicate(p))

    def ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data

    def save(self, path):
        subprocess.run([CONVERT, "ppm:-", "png:" + path], input=self.ppm(), check=True)


def parse_ppm(blob):
    """Reads a binary 8-bit PPM (P6)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        if blob[pos:pos + 1] == b"#":
            pos = blob.index(b"\n", pos) + 1
            continue
        end = pos
        while not blob[end:end + 1].isspace():
            end += 1
        fields.append(blob[pos:end])
        pos = end
    check(fields[0] == b"P6", f"not a binary PPM: {fields[0]!r}")
    width, height, maxval = (int(f) for f in fields[1:])
    check(maxval == 255, f"PPM with maxval {maxval}")
    pos += 1  # the single whitespace after maxval
    return Image(width, height, blob[pos:pos + width * height * 3])


def load_scaled(path, width, height):
    """A picture file scaled to exactly width x height (its proportions not kept)."""
    out = subprocess.run([CONVERT, path, "-resize", f"{width}x{height}!", "-depth", "8", "ppm:-"],
                         capture_output=True, check=True).stdout
    return parse_ppm(out)


def mean_difference(a, b):
    """Mean absolute difference per channel, 0..255."""
    check((a.width, a.height) == (b.width, b.height),
          f"comparing {a.width}x{a.height} with {b.width}x{b.height}")
    return sum(abs(x - y) for x, y in zip(a.data, b.data)) / len(a.data)


def is_black(p):
    return max(p) <= 40


def is_white(p):
    # The hero and the words (a star may be white too).
    return min(p) >= 200


def is_coloured(p):
    # Most of the stars' colours; the hero's and the words' greys are not.
    return max(p) - min(p) >= 60


def text_lines(canvas, box):
    """The lines of white words in box (x0, y0, x1, y1): groups of
    consecutive rows holding white pixels, each as (first row, last row,
    first column, number of separate runs of white columns). A line of words
    has many runs; a disc has one per row."""
    x0, y0, x1, y1 = box
    rows = [y for y in range(y0, y1) if any(is_white(canvas.pixel(x, y)) for x in range(x0, x1))]
    groups = []
    for y in rows:
        if groups and y - groups[-1][-1] <= 1:
            groups[-1].append(y)
        else:
            groups.append([y])
    lines = []
    for g in groups:
        cols = [x for x in range(x0, x1) if any(is_white(canvas.pixel(x, y)) for y in g)]
        runs = 1 + sum(1 for a, b in zip(cols, cols[1:]) if b - a > 1)
        lines.append((g[0], g[-1], cols[0], runs))
    return lines


# --- the X server ---------------------------------------------------------

# The window managers a display can run, with the command that starts each
# on an X server. xfwm4 and mutter need a session bus of their own.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"],
    "mutter": ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"],
}
# Wayland compositors run headless, each with its own Xwayland.
WAYLAND_SESSIONS = ("mutter-wayland", "weston")


def wm_option(value):
    if value not in WINDOW_MANAGERS and value not in WAYLAND_SESSIONS:
        raise argparse.ArgumentTypeError(f"not a window manager here: {value}")
    return value


class Display:
    """A private X server with a window manager: Xvfb on a display number
    Xvfb picks itself with openbox, xfwm4 or mutter; or the Xwayland of a
    headless Wayland compositor (`wayland` then names its socket)."""

    def __init__(self, work, wm="openbox", runtime_dir=None):
        self.work, self.wm = work, wm
        self.wayland = None
        self.procs = []
        if wm in WAYLAND_SESSIONS:
            self._start_wayland(runtime_dir)
            return
        read_end, write_end = os.pipe()
        self.xvfb = spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                           f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp", "-noreset"],
                          stdout=subprocess.DEVNULL, stderr=os.path.join(work, "xvfb.log"),
                          pass_fds=(write_end,))
        self.procs.append(self.xvfb)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            check(time.monotonic() < deadline and self.xvfb.poll() is None,
                  "Xvfb did not report a display number")
            chunk = os.read(read_end, 16)
            check(chunk, "Xvfb closed its display pipe without a number")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        for key in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE"):
            self.env.pop(key, None)
        wm_env = dict(self.env)
        if runtime_dir:
            wm_env["XDG_RUNTIME_DIR"] = runtime_dir
        program = next(a for a in WINDOW_MANAGERS[wm] if a not in ("dbus-run-session", "--"))
        check(shutil.which(program), f"{program} is not installed")
        self.openbox = spawn(WINDOW_MANAGERS[wm], env=wm_env,
                             stdout=subprocess.DEVNULL, stderr=os.path.join(work, f"{wm}.log"))
        self.procs.append(self.openbox)
        wait_until(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                   check=False),
                   20, f"{wm} to manage the screen")
        log(f"display {self.name} with {wm}")

    def _start_wayland(self, runtime_dir):
        """A headless compositor of 1024 x 768 and the Xwayland it starts."""
        check(runtime_dir, "a Wayland session needs a runtime folder")
        self.wayland = "hw-wayland-0"
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime_dir)
        for key in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"):
            env.pop(key, None)
        if self.wm == "mutter-wayland":
            check(shutil.which("mutter"), "mutter is not installed")
            args = ["dbus-run-session", "--", "mutter", "--headless", "--wayland",
                    f"--wayland-display={self.wayland}",
                    "--virtual-monitor", f"{SCREEN_W}x{SCREEN_H}"]
        else:
            check(shutil.which("weston"), "weston is not installed")
            args = ["weston", "--backend=headless-backend.so", f"--width={SCREEN_W}",
                    f"--height={SCREEN_H}", f"--socket={self.wayland}", "--xwayland", "--idle-time=0"]
        compositor = spawn(args, env=env, stdout=subprocess.DEVNULL,
                           stderr=os.path.join(self.work, f"{self.wm}.log"))
        self.procs.append(compositor)
        socket = os.path.join(runtime_dir, self.wayland)

        def socket_ready():
            check(compositor.poll() is None, f"{self.wm} ended at start")
            return os.path.exists(socket)
        wait_until(socket_ready, 20, f"{self.wm}'s Wayland socket")
        self.wayland_env = dict(env, WAYLAND_DISPLAY=self.wayland, XDG_SESSION_TYPE="wayland")
        self.name = self._xwayland_display(compositor, runtime_dir)
        self.env = dict(self.wayland_env, DISPLAY=self.name)
        auth = [n for n in os.listdir(runtime_dir) if n.startswith(".mutter-Xwaylandauth")]
        if auth:
            self.env["XAUTHORITY"] = os.path.join(runtime_dir, auth[0])
        wait_until(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                   check=False),
                   20, f"{self.wm}'s X window manager")
        log(f"Wayland {self.wayland} with {self.wm}, its Xwayland on {self.name}")

    def _xwayland_display(self, compositor, runtime_dir):
        """The display number on the command line of the compositor's
        Xwayland; weston starts its Xwayland at the first X client, and says
        in its log where it listens."""
        def probe():
            check(compositor.poll() is None, f"{self.wm} ended at start")
            if self.wm == "weston":
                with open(os.path.join(self.work, "weston.log"), errors="replace") as f:
                    m = re.search(r"xserver listening on display (:\d+)", f.read())
                return m and m.group(1)
            out = subprocess.run(["ps", "-eo", "pid,ppid,args"], capture_output=True, text=True).stdout
            for line in out.splitlines():
                parts = line.split()
                if len(parts) >= 4 and os.path.basename(parts[2]) == "Xwayland":
                    m = re.match(r":\d+$", parts[3])
                    if m and self._descends_from(int(parts[0]), compositor.pid, out):
                        return parts[3]
            return None
        return wait_until(probe, 30, f"the Xwayland of {self.wm}", interval=0.1)

    @staticmethod
    def _descends_from(pid, ancestor, ps_out):
        parents = {}
        for line in ps_out.splitlines()[1:]:
            parts = line.split()
            if len(parts) >= 2 and parts[0].isdigit():
                parents[int(parts[0])] = int(parts[1])
        while pid in parents and pid > 1:
            if pid == ancestor:
                return True
            pid = parents[pid]
        return pid == ancestor

    def run(self, *args, check=True, timeout=20):
        proc = subprocess.run(args, env=self.env, capture_output=True, timeout=timeout)
        if check and proc.returncode != 0:
            raise Failure(f"{' '.join(args)} failed ({proc.returncode}): "
                          f"{proc.stderr.decode(errors='replace').strip()}")
        return proc.stdout.decode(errors="replace")

    def screenshot(self):
        out = subprocess.run([IMPORT, "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                             env=self.env, capture_output=True, timeout=20, check=True).stdout
        return parse_ppm(out)

    def windows(self, name=TITLE, pid=None):
        """Visible windows whose whole title is `name`, in search order; only
        those of process `pid` if given."""
        by_pid = ["--all", "--pid", str(pid)] if pid else []
        out = self.run("xdotool", "search", *by_pid, "--onlyvisible", "--name", f"^{name}$", check=False)
        # A window manager that draws its frames in a client of its own
        # titles them as the window they frame; a frame says whose it is.
        return [int(w) for w in out.split() if not self.frame_of(int(w))]

    def frame_of(self, wid):
        """Whether a window is a window manager's frame around another."""
        out = self.run("xprop", "-id", str(wid), "_MUTTER_FRAME_FOR", check=False)
        return re.search(r"^_MUTTER_FRAME_FOR\(\w+\)", out, re.M) is not None

    def geometry(self, wid):
        """(x, y, width, height) of a window, absolute."""
        out = self.run("xwininfo", "-id", str(wid))
        value = lambda key: int(re.search(rf"{key}:\s+(-?\d+)", out).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    def extents(self, wid):
        """_NET_FRAME_EXTENTS (left, right, top, bottom) of a window, or None
        while the window manager has set none."""
        out = self.run("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS", check=False)
        m = re.search(r"= (\d+), (\d+), (\d+), (\d+)", out)
        return tuple(int(g) for g in m.groups()) if m else None

    def outer(self, wid):
        """(x, y, width, height) of a window as the player sees it: the client
        plus the frame the window manager says it drew around it. (Some draw
        their frame inside a larger, partly invisible window.)"""
        extents = self.extents(wid)
        if extents is None:
            return None
        left, right, top, bottom = extents
        x, y, w, hgt = self.geometry(wid)
        return x - left, y - top, w + left + right, hgt + top + bottom

    def active(self):
        """The window the window manager says is active (_NET_ACTIVE_WINDOW)."""
        out = self.run("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False)
        m = re.search(r"window id # (0x[0-9a-f]+)", out)
        return int(m.group(1), 16) if m else None

    def activate(self, wid, timeout=10):
        """Asks the window manager to make a window the active one, as a
        taskbar does, and waits until it says so."""
        self.run("xdotool", "windowactivate", str(wid), check=False)
        wait_until(lambda: self.active() == wid, timeout, f"window 0x{wid:x} to be active")

    def move(self, wid, x, y):
        """Asks the window manager to move a window, as a pager or a script
        does (_NET_MOVERESIZE_WINDOW). (Moving the client window itself,
        xdotool's windowmove, fakes a request of the program's own, which no
        window manager expects from outside: mutter then stops showing the
        window's new pictures, for a bare Qt window too.)"""
        self.run("wmctrl", "-i", "-r", f"0x{wid:x}", "-e", f"0,{x},{y},-1,-1")

    def parent(self, wid):
        out = self.run("xwininfo", "-tree", "-id", str(wid))
        return int(re.search(r"Parent window id: (0x[0-9a-f]+)", out).group(1), 16)

    def move_mouse(self, x, y):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y))

    def click(self, x, y, repeat=1, delay_ms=100):
        self.move_mouse(x, y)
        self.run("xdotool", "click", "--repeat", str(repeat), "--delay", str(delay_ms), "1")

    def click_each(self, points, delay_ms=100):
        """Clicks at each (x, y) in turn, `delay_ms` apart, in one go."""
        args = ["xdotool"]
        for i, (x, y) in enumerate(points):
            if i:
                args += ["sleep", str(delay_ms / 1000)]
            args += ["mousemove", "--sync", str(x), str(y), "click", "1"]
        self.run(*args)

    def key(self, wid, keysym):
        self.activate(wid)
        self.run("xdotool", "key", "--clearmodifiers", keysym)

    def close(self):
        for proc in reversed(self.procs):
            end_process(proc)


# --- an accessibility bus ---------------------------------------------------

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


# A session bus as a desktop's (Debian's session.conf), listening in the
# session's own runtime folder rather than in /tmp, where the socket is
# anybody's to sweep away; root may join it beside the user who runs it (the
# accessibility bus lets root in by its own configuration).
SESSION_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="root"/>
  </policy>
</busconfig>
"""


def accessibility_session(run, log_name="a11y-bus.log", runtime_dir=None, user=None):
    """A D-Bus session of its own with the accessibility bus launcher in it,
    as a desktop session has. Without a display the launcher leaves the X
    root window alone: a program finds the bus through the session only.
    `runtime_dir`: the session's runtime folder (the run's by default);
    `user`: an OwnUser who runs the session in its own runtime folder, the
    test (root) joining it too. Returns the session's process, its bus address and the environment that
    started it (without the address)."""
    check(os.access(BUS_LAUNCHER, os.X_OK), f"{BUS_LAUNCHER} is missing (Debian's at-spi2-core)")
    env = dict(os.environ)
    for key in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
        env.pop(key, None)
    env["XDG_RUNTIME_DIR"] = runtime_dir or run.runtime_dir
    if user is not None:
        env = user.env(env)
    config = os.path.join(run.work, log_name + ".conf")
    with open(config, "w") as f:
        f.write(SESSION_CONFIG.format(folder=env["XDG_RUNTIME_DIR"]))
    os.chmod(config, 0o644)
    session = ["dbus-run-session", f"--config-file={config}"]
    if user is not None:
        session = user.command(session)
    read_end, write_end = os.pipe()
    script = f'echo "$DBUS_SESSION_BUS_ADDRESS" >&{write_end}; exec {BUS_LAUNCHER} --launch-immediately'
    proc = spawn(session + ["--", "sh", "-c", script], env=env,
                 stdout=os.path.join(run.work, log_name), stderr=subprocess.STDOUT,
                 pass_fds=(write_end,))
    os.close(write_end)
    with os.fdopen(read_end) as f:
        address = f.readline().strip()
    check(address, "dbus-run-session gave no session address")
    return proc, address, env


# --- the game -------------------------------------------------------------

class Game:
    """One run of the game from a folder of its own."""

    def __init__(self, run, folder, extra_env=None, wrapper=(), title=TITLE, args=()):
        """`wrapper`: a command that runs the game (prlimit with its options);
        `args`: the game's own arguments."""
        self.run, self.display, self.folder, self.title = run, run.display, folder, title
        env = dict(self.display.env)
        # No sound server unless a scenario brings one: the game must not find
        # (or autospawn) somebody else's.
        env["PULSE_SERVER"] = "unix:/nonexistent"
        env["XDG_RUNTIME_DIR"] = run.runtime_dir
        # The player's settings (the sound cues' switch) in the run's own folder.
        env["XDG_CONFIG_HOME"] = os.path.join(run.work, "config")
        for key, value in {**FIXED_LANGUAGE, **(extra_env or {})}.items():
            if value is None:
                env.pop(key, None)   # this run goes without it
            else:
                env[key] = value
        self.log_path = os.path.join(run.work, f"game-{os.path.basename(folder)}.log")
        self.proc = spawn(list(wrapper) + [os.path.join(folder, EXE), *args], env=env, cwd=run.work,
                          stdout=self.log_path, stderr=subprocess.STDOUT)
        self.started = time.monotonic()
        self.wid = None
        self.canvas = None  # (x, y, width, height) on the screen

    # window
    def wait_window(self, timeout=30):
        def probe():
            check(self.proc.poll() is None,
                  f"the game exited ({self.proc.returncode}) before showing its window: {self.output()}")
            # Its own window, should another copy of the game show one too.
            found = self.display.windows(self.title, pid=self.proc.pid)
            return found[0] if found else None
        self.wid = wait_until(probe, timeout, f"a visible window titled {self.title}")
        log(f"window 0x{self.wid:x} after {time.monotonic() - self.started:.2f} s")
        return self.wid

    def client(self):
        return self.display.geometry(self.wid)

    def frame(self):
        return self.display.geometry(self.display.parent(self.wid))

    def extents(self):
        return self.display.extents(self.wid)

    def outer(self):
        return self.display.outer(self.wid)

    def other_windows(self):
        return [w for w in self.display.windows(self.title) if w != self.wid]

    def find_canvas(self, timeout=20):
        """Finds the canvas below the menu bar once the title picture is on
        it, and returns its rectangle on the screen. The menu bar's rows are
        uniform grey at the right end, where no caption reaches; the title
        picture's first row is not. A screenshot may catch the window half
        painted (its menu bar's lower rows not yet drawn): the rectangle
        counts once two screenshots in a row give it, with the title picture
        in it as expect_picture would see it."""
        found = []

        def probe():
            cx, cy, cw, ch = self.client()
            shot = self.display.screenshot()
            top = None
            for y in range(0, min(ch, 80)):
                row = {shot.pixel(x, cy + y) for x in range(cx + cw * 4 // 5, cx + cw - 2)}
                grey = len(row) == 1 and len(set(next(iter(row)))) == 1
                if not grey:
                    top = y
                    break
            rect = None
            if top is not None and top >= 8:
                rect = (cx, cy + top, cw, ch - top)
                if not shows_picture(self.run.closest(shot.crop(*rect)), "stt.bmp"):
                    rect = None
            found.append(rect)
            return len(found) >= 2 and found[-1] and found[-1] == found[-2] and found[-1]
        self.canvas = wait_until(probe, timeout, "the title picture below the menu bar", interval=0.1)
        log(f"canvas {self.canvas[2]}x{self.canvas[3]} at {self.canvas[0]},{self.canvas[1]}")
        return self.canvas

    def menu_bar(self):
        """(x, y, width, height) of the menu bar on the screen."""
        cx, cy, cw, _ = self.client()
        return cx, cy, cw, self.canvas[1] - cy

    def menu_captions(self):
        """Centres of the menu bar's captions, left to right, from a
        screenshot: runs of columns with dark caption pixels."""
        _, my, _, mh = self.menu_bar()
        return [((first + last) // 2, my + mh // 2) for first, last in self.caption_runs()]

    def caption_runs(self):
        """(first, last) screen columns of each run of dark caption pixels
        on the menu bar, left to right."""
        mx, my, mw, mh = self.menu_bar()
        shot = self.display.screenshot().crop(mx, my, mw, mh)
        dark_cols = [x for x in range(mw)
                     if any(max(shot.pixel(x, y)) < 120 for y in range(mh))]
        groups = []
        for x in dark_cols:
            if groups and x - groups[-1][-1] <= 8:
                groups[-1].append(x)
            else:
                groups.append([x])
        return [(mx + g[0], mx + g[-1]) for g in groups]

    def open_menu(self, caption_index, timeout=10):
        """Clicks a caption of the menu bar and returns the rectangle of the
        drop-down it opens over the canvas, found as what changed there."""
        # What the canvas shows before, once a box closed just now has been
        # painted over (else its place counts as the drop-down). In flight
        # the canvas never stands still: then what it shows now.
        shots = []

        def still():
            shots.append(self.canvas_shot())
            return shots[-1].data
        try:
            wait_settled(still, 1.0, "the canvas before the menu opens", looks=3)
        except Failure:
            pass
        before = shots[-1]
        self.display.click(*self.menu_captions()[caption_index])

        def probe():
            after = self.canvas_shot()
            changed = [(x, y) for x, y, p in after.pixels()
                       if sum(abs(a - b) for a, b in zip(p, before.pixel(x, y))) > 30]
            if len(changed) < 500:
                return None
            xs, ys = [c[0] for c in changed], [c[1] for c in changed]
            return (self.canvas[0] + min(xs), self.canvas[1] + min(ys),
                    max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
        # A drop-down still being drawn or fading in shows a smaller box or
        # other rows: it counts once it looks the same a few times running.
        return wait_settled(probe, timeout, f"the drop-down of menu caption {caption_index}",
                            looks=3)

    def handled(self, timeout=10):
        """Returns once the game has handled every click sent so far: a
        drop-down opened from the menu bar shows only after the clicks before
        it, and is closed again (Escape) before this returns. What a
        scenario judges must not happen then had its chance to."""
        self.open_menu(0, timeout)
        self.display.run("xdotool", "key", "Escape")

        def closed():
            ranking = self.run.closest(self.canvas_shot())
            return any(shows_picture(ranking, p) for p in PICTURES)
        wait_until(closed, timeout, "the drop-down to close", interval=0.05)

    def menu_items(self, rect):
        """Centres of the items of an open drop-down, top to bottom: groups
        of rows with dark caption pixels."""
        x0, y0, w, h = rect
        shot = self.display.screenshot().crop(*rect)
        # The drop-down's border, dark on every row, lies within a few
        # pixels of the edges found (what changed around it may widen them).
        inset = min(6, w // 4)
        rows = [y for y in range(h) if any(max(shot.pixel(x, y)) < 100 for x in range(inset, w - inset))]
        groups = []
        for y in rows:
            if groups and y - groups[-1][-1] <= 3:
                groups[-1].append(y)
            else:
                groups.append([y])
        return [(x0 + w // 2, y0 + (g[0] + g[-1]) // 2) for g in groups]

    def canvas_shot(self):
        """The canvas as the screen shows it."""
        return self.display.screenshot().crop(*self.canvas)

    def drawn_canvas_shot(self):
        """The canvas as the game drew it into its window: the window's own
        picture, whatever a compositing window manager shows of it."""
        out = subprocess.run([IMPORT, "-silent", "-window", str(self.wid), "-depth", "8", "ppm:-"],
                             env=self.display.env, capture_output=True, timeout=20, check=True).stdout
        cx, cy, _, _ = self.client()
        x, y, w, hgt = self.canvas
        return parse_ppm(out).crop(x - cx, y - cy, w, hgt)

    def click_canvas(self, fx, fy, repeat=1, delay_ms=100):
        """Clicks at a fraction (fx, fy) of the canvas."""
        x, y, w, h = self.canvas
        self.display.click(x + int(w * fx), y + int(h * fy), repeat=repeat, delay_ms=delay_ms)

    def canvas_point(self, fx, fy):
        x, y, w, h = self.canvas
        return x + int(w * fx), y + int(h * fy)

    # the end
    def close(self):
        """The window manager's close, as the title bar's button does."""
        self.display.run("wmctrl", "-i", "-c", f"0x{self.wid:x}")

    def send(self, sig):
        self.proc.send_signal(sig)

    def wait_exit(self, timeout=20):
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the game did not exit within {timeout} s")
        if self.proc in _children:
            _children.remove(self.proc)
        log(f"exit status {code}")
        return code

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace").strip()

    def score_file(self):
        return os.path.join(self.folder, SCORE_FILE)


# --- a scenario's run -----------------------------------------------------

class Run:
    def __init__(self, stage, work, wm="openbox"):
        self.stage, self.work, self.wm = stage, work, wm
        self.runtime_dir = os.path.join(work, "runtime")
        os.makedirs(self.runtime_dir, mode=0o700)
        self.shots = os.path.join(work, "shots")
        os.makedirs(self.shots)
        self._display = None
        self._references = {}
        self._copies = 0
        for name in (EXE,) + PICTURES + ("o.wav",):
            check(os.path.isfile(os.path.join(stage, name)), f"the stage folder lacks {name}")

    @property
    def display(self):
        if self._display is None:
            self._display = Display(self.work, self.wm, self.runtime_dir)
        return self._display

    def copy_stage(self, label="game"):
        """A fresh copy of the program folder, without any score file."""
        self._copies += 1
        folder = os.path.join(self.work, f"{self._copies:02d}-{label}")
        shutil.copytree(self.stage, folder)
        with_score = os.path.join(folder, SCORE_FILE)
        if os.path.exists(with_score):
            os.remove(with_score)
        return folder

    def start(self, folder, extra_env=None, wrapper=(), title=TITLE):
        game = Game(self, folder, extra_env, wrapper, title)
        game.wait_window()
        return game

    def reference(self, picture, width, height):
        key = (picture, width, height)
        if key not in self._references:
            self._references[key] = load_scaled(os.path.join(self.stage, picture), width, height)
        return self._references[key]

    def closest(self, canvas, pictures=PICTURES):
        """[(difference, picture)] for the story pictures, closest first."""
        return sorted((mean_difference(canvas, self.reference(p, canvas.width, canvas.height)), p)
                      for p in pictures)

    def save(self, image, label):
        path = os.path.join(self.shots, f"{len(os.listdir(self.shots)):02d}-{label}.png")
        image.save(path)
        return path

    def close(self):
        if self._display is not None:
            self._display.close()

    def new_display(self):
        """Ends the display (if any); the next use starts a fresh one."""
        self.close()
        self._display = None


# Largest mean difference at which a canvas still shows a story picture; the
# pictures differ from each other by far more (see expect_picture).
PICTURE_TOLERANCE = 6.0
# How much farther the runner-up must be (open0 and open1 share their sky).
PICTURE_MARGIN = 4.0


def shows_picture(ranking, picture):
    """Whether a ranking from Run.closest names `picture` first, within
    tolerance and clearly ahead of the runner-up."""
    (best_diff, best), (second_diff, _) = ranking[0], ranking[1]
    return best == picture and best_diff <= PICTURE_TOLERANCE and second_diff - best_diff >= PICTURE_MARGIN


def expect_picture(run, game, picture, timeout=10, label=None, drawn=False):
    """Waits until the canvas shows `picture` (closest of the story
    pictures, within tolerance, clearly closer than the runner-up); returns
    the canvas screenshot. With `drawn`, judges what the game drew into its
    window rather than what the screen shows."""
    seen = {}

    def probe():
        shot = game.drawn_canvas_shot() if drawn else game.canvas_shot()
        ranking = run.closest(shot)
        seen["ranking"] = ranking
        seen["shot"] = shot
        return shows_picture(ranking, picture)
    try:
        wait_until(probe, timeout, f"the canvas to show {picture}", interval=0.05)
    except Failure:
        if "shot" in seen:
            run.save(seen["shot"], f"not-{picture}")
        ranking = ", ".join(f"{p} {d:.1f}" for d, p in seen.get("ranking", []))
        raise Failure(f"the canvas does not show {picture}; mean differences: {ranking}")
    run.save(seen["shot"], label or picture.replace(".bmp", ""))
    return seen["shot"]


def flight_view(canvas):
    """What a flight screen holds: the hero in the left tenth, the black
    sky, and the stars elsewhere. Returns a dict of pixel counts."""
    w, h = canvas.width, canvas.height
    left = int(w * 0.1) + 3  # the hero (10 % wide) and the distance figure
    counts = {"hero_white": 0, "sky": 0, "sky_black": 0, "sky_coloured": 0}
    for x, y, p in canvas.pixels():
        if x < left:
            if y >= h // 2 - 2 and is_white(p):
                counts["hero_white"] += 1
            continue
        counts["sky"] += 1
        if is_black(p):
            counts["sky_black"] += 1
        if is_coloured(p):
            counts["sky_coloured"] += 1
    counts["digit_white"] = canvas.count(is_white, (0, 0, left, h // 4))
    return counts


def click_into_flight(run, game):
    """From the title picture: two story pages, then the click that starts
    the flight. The clicks land 10 % of the canvas apart: two clicks within
    5 px and 400 ms would make a double click, which counts once."""
    expect_picture(run, game, "stt.bmp")
    game.click_canvas(0.5, 0.5)
    expect_picture(run, game, "open0.bmp")
    game.click_canvas(0.5, 0.6)
    expect_picture(run, game, "open1.bmp")
    game.click_canvas(0.5, 0.7)


def tick_times(count):
    """When the gravity ticks come, in seconds after the flight start: after
    500 ms, then 10 ms less each time down to 90 ms."""
    times, at, interval = [], 0, 500
    for _ in range(count):
        at += interval
        times.append(at / 1000)
        if interval >= 100:
            interval -= 10
    return times


def start_flight(run, game):
    """From the title picture to the flight screen."""
    click_into_flight(run, game)
    return expect_flight(run, game)


def expect_flight(run, game, timeout=10):
    """Waits for the flight screen: a mostly black sky, the hero white at the
    left below mid-height, the distance figure top left."""
    seen = {}

    def probe():
        shot = game.canvas_shot()
        v = flight_view(shot)
        seen.update(v, shot=shot)
        return (v["sky_black"] >= 0.6 * v["sky"] and v["hero_white"] >= 100
                and v["digit_white"] >= 5)
    try:
        wait_until(probe, timeout, "the flight screen", interval=0.05)
    except Failure:
        if "shot" in seen:
            run.save(seen["shot"], "not-flight")
        raise Failure(f"no flight screen: {dict((k, v) for k, v in seen.items() if k != 'shot')}")
    run.save(seen["shot"], "flight")
    return seen["shot"]


# --- a flight that enters the ranking ---------------------------------------

OPTIONS_MENU = 1        # メニュウ, オプション, 初期化スタート, ランキング
RESTART_MENU = 2
INFINITE_ITEM = 1       # ＢＧＭ, 無限モード, 背景効果, 音の手がかり, 音の手がかりの大きさ


def gravity_ticks(elapsed_s):
    """Gravity ticks of a flight `elapsed_s` seconds old: the first after
    500 ms, each next one 10 ms sooner, down to 90 ms apart."""
    t, interval, ticks = 0.0, 0.5, 0
    while True:
        t += interval
        if t > elapsed_s:
            return ticks
        ticks += 1
        if interval >= 0.1 - 1e-9:
            interval -= 0.01


def tick_infinite_mode(run, game):
    """Ticks 無限モード in the オプション menu, from the title picture."""
    items = game.menu_items(game.open_menu(OPTIONS_MENU))
    check(len(items) == 5, f"the オプション drop-down shows {len(items)} items, not 5")
    run.display.click(*items[INFINITE_ITEM])
    expect_picture(run, game, "stt.bmp", label="infinite-mode")


def fly(run, game, distance, aim=60):
    """From the title picture, a flight of `distance` units (2 beats each)
    held near altitude `aim` by beats timed against the gravity ticks: each
    beat lifts the hero by 3, each tick lowers him by 1 until his wings melt
    at 100. Clicks alternate between two points so that no two make a
    double click."""
    click_into_flight(run, game)
    started = time.monotonic()
    points = [game.canvas_point(0.4, 0.5), game.canvas_point(0.6, 0.6)]
    beats, needed = 0, 2 * (distance - 1)
    while beats < needed:
        ticks = gravity_ticks(time.monotonic() - started)
        if 50 + 3 * beats - ticks < aim:
            run.display.click(*points[beats % 2])
            beats += 1
        else:
            time.sleep(0.01)
        check(time.monotonic() - started < 90, f"the flight took too long ({beats} beats)")
    log(f"{beats} beats in {time.monotonic() - started:.1f} s")


def enter_ranking(run, game, name, place=1, distance=31):
    """A flight of `distance` in infinite mode, then 初期化スタート: the name
    prompt for `place` opens, `name` is typed and OK pressed."""
    tick_infinite_mode(run, game)
    fly(run, game, distance)
    run.display.click(*game.menu_captions()[RESTART_MENU])
    title = f"{place}位"
    prompt = wait_until(lambda: run.display.windows(title), 10, f"the name prompt titled {title}")[0]
    run.display.activate(prompt)
    run.display.run("xdotool", "type", "--delay", "40", name)
    run.display.run("xdotool", "key", "Return")
    wait_until(lambda: not run.display.windows(title), 10, "the name prompt to close")
    expect_picture(run, game, "stt.bmp", label="after-entry")


def run_cases(args, cases, run_case):
    """Runs each case (a tuple whose first item is its name), or only the
    one that --case names."""
    chosen = [c for c in cases if args.case in (None, c[0])]
    check(chosen, f"no case {args.case}")
    for case in chosen:
        run_case(*case)


def main(scenario, description, own_mounts=lambda args: False):
    """Runs one scenario: exit 0 when it passed, 1 when it failed,
    SKIP_CODE when it could not run here."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--stage", required=True, help="the staged program folder")
    parser.add_argument("--keep", action="store_true", help="keep the work folder and screenshots")
    parser.add_argument("--case", help="run only this case")
    parser.add_argument("--screen", metavar="WxH", help="the screen's size (default 1024x768)")
    parser.add_argument("--wm", type=wm_option, default="openbox",
                        help="openbox (the default), xfwm4, mutter (on X11), or a headless "
                             "Wayland session with its Xwayland: mutter-wayland, weston")
    args = parser.parse_args()
    if args.screen:
        global SCREEN_W, SCREEN_H
        SCREEN_W, SCREEN_H = (int(v) for v in args.screen.split("x"))
    if own_mounts(args) and os.geteuid() == 0:
        private_mounts()

    # ctest's timeout or a Ctrl-C: end the game and the servers first.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda s, _f: sys.exit(128 + s))

    work = tempfile.mkdtemp(prefix="hw-playthrough-")
    run = None
    status = 1
    try:
        run = Run(os.path.abspath(args.stage), work, args.wm)
        scenario(run, args)
        status = 0
        log("PASS")
    except Skip as e:
        status = SKIP_CODE
        log(f"SKIP: {e}")
    except Failure as e:
        log(f"FAIL: {e}")
    except Exception:
        traceback.print_exc()
        log("FAIL: the harness broke")
    finally:
        end_all_children()
        if run is not None:
            run.close()
        if status == 1:
            for name in sorted(os.listdir(work)):
                if name.startswith("game-"):
                    with open(os.path.join(work, name), "rb") as f:
                        text = f.read().decode(errors="replace").strip()
                    if text:
                        print(f"--- {name}\n{text}")
        if status == 1 or args.keep:
            if not args.keep:
                # Keep what tells the story, not the copies of the program.
                for name in os.listdir(work):
                    copy = os.path.join(work, name)
                    if os.path.isfile(os.path.join(copy, EXE)):
                        for item in os.listdir(copy):
                            if item != SCORE_FILE:
                                os.remove(os.path.join(copy, item))
            log(f"work folder kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    sys.exit(status)
