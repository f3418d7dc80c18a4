# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The game as a player gets it: the Debian package built by tools/package.sh,
checked by lintian and the desktop's validators, installed with apt, started
from its desktop entry's Exec line by ordinary users and by root in a private
X server, and purged again (also when a check fails).

The install goes into a system of the test's own: in mounts of its own, the
machine's /usr, /var and /etc are overlaid with layers in memory, so that
apt, dpkg and their triggers write there alone. The machine's own trees
(with a copy of the game a player may have installed, and its package
database) stay as they were, and two runs at once do not meet.

An installed copy keeps each user's ranking in that user's data folder and
never writes into the installed tree. Needs root (apt install, mounts);
exits 77 otherwise.
"""

import argparse
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "playthrough"))
import harness as h  # noqa: E402

PACKAGE = "hoshiwatari"
APP_ID = "invalid.hoshiwatari.Hoshiwatari"
DESKTOP = f"/usr/share/applications/{APP_ID}.desktop"
METAINFO = f"/usr/share/metainfo/{APP_ID}.metainfo.xml"
PROGRAM_DIR = "/usr/lib/games/hoshiwatari"
DATA_DIR = "/usr/share/games/hoshiwatari"
INSTALLED_TREES = (PROGRAM_DIR, DATA_DIR, "/usr/games")
# What apt, dpkg and the triggers they run write to.
SYSTEM_TREES = ("/usr", "/var", "/etc")
DPKG_STATUS = "var/lib/dpkg/status"
NOBODY, OTHER = 65534, 65533
APT = ["apt-get", "-o", "DPkg::Lock::Timeout=900", "-y", "-q"]


def run_tool(*args, check=True):
    proc = subprocess.run(args, capture_output=True, text=True)
    if check and proc.returncode != 0:
        raise h.Failure(f"{' '.join(args)} failed ({proc.returncode}):\n{proc.stdout}{proc.stderr}")
    return proc


def build_package(source):
    h.log("building the package with tools/package.sh")
    proc = run_tool(os.path.join(source, "tools", "package.sh"))
    deb = proc.stdout.strip().splitlines()[-1]
    h.check(deb.endswith(".deb") and os.path.isfile(deb), f"tools/package.sh printed {deb!r}, not a package")
    return deb


def check_lintian(deb, source):
    out = run_tool("lintian", "--pedantic", deb, check=False)
    text = (out.stdout + out.stderr).strip()
    h.log("lintian:\n" + (text or "(nothing)"))
    tags = re.findall(r"^([EWIPX]): \S+: (\S+)", text, re.M)
    errors = [t for kind, t in tags if kind == "E"]
    h.check(not errors, f"lintian reports errors: {errors}")
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    unexplained = [t for kind, t in tags if kind == "W" and f"`{t}`" not in readme]
    h.check(not unexplained, f"lintian warnings the README does not explain: {unexplained}")


def check_control(deb, source):
    """The package's own fields: the project's version, the machine's
    architecture, the games section, and what it needs at run time that no
    library link shows, beside what the links show."""
    with open(os.path.join(source, "CMakeLists.txt"), encoding="utf-8") as f:
        version = re.search(r"project\(hoshiwatari VERSION ([0-9.]+)", f.read()).group(1)
    field = lambda name: run_tool("dpkg-deb", "-f", deb, name).stdout.strip()
    arch = run_tool("dpkg", "--print-architecture").stdout.strip()
    for name, want in (("Package", PACKAGE), ("Version", version), ("Architecture", arch),
                       ("Section", "games")):
        h.check(field(name) == want, f"the package's {name} is {field(name)!r}, not {want!r}")
    h.check(re.search(r"\bTeam\b", field("Maintainer")), f"the maintainer {field('Maintainer')!r} is no team")
    depends = {d.strip().split()[0] for d in field("Depends").split(",")}
    needed = {"fonts-ipafont-gothic", "qt6-translations-l10n", "libpulse0",
              "libsndfile1", "libqt6widgets6"}
    h.check(needed <= depends, f"the package does not depend on {sorted(needed - depends)}")


# What appstreamcli's pedantic check says of the metainfo, on purpose: the
# .invalid name is no reversed domain of anyone's, and it keeps the capitals
# of the desktop entry's name.
APPSTREAM_NOTES = {"cid-maybe-not-rdns", "cid-contains-uppercase-letter"}
# The developer is named in the form AppStream 1.0 asks for, which older
# AppStream (0.16) knows no tag for yet.
OLDER_APPSTREAM_NOTES = {("unknown-tag", "developer")}
# The content rating: a drawn boy who falls and dies, nothing else the
# questionnaire asks about.
CONTENT_RATING = {"violence-cartoon": "mild"}
MAN_PAGE = "/usr/share/man/man6/hoshiwatari.6.gz"
JAPANESE_MAN_PAGE = "/usr/share/man/ja/man6/hoshiwatari.6.gz"
# The metainfo's languages and their share of translated texts.
LANGUAGES = {"ja": "100", "en": "100"}


def check_metadata():
    run_tool("desktop-file-validate", DESKTOP)
    out = run_tool("appstreamcli", "validate", "--pedantic", "--no-net", METAINFO)
    h.log("appstreamcli: " + out.stdout.strip().splitlines()[-1])
    said = re.findall(r"^[EWIP]: \S+: (\S+) ?(.*)$", out.stdout, re.M)
    more = sorted(f"{tag} {arg}".strip() for tag, arg in said
                  if tag not in APPSTREAM_NOTES and (tag, arg.strip()) not in OLDER_APPSTREAM_NOTES)
    h.check(not more, f"appstreamcli --pedantic says more than before: {more}")
    root = ET.parse(METAINFO).getroot()
    release = root.find("releases/release")
    h.check(release is not None and release.get("version") == "1.01", "the metainfo has no release 1.01")
    notes = " ".join("".join(e.itertext()) for e in release.findall("description/*"))
    h.check(len(notes.split()) >= 20, f"the release 1.01 carries no notes: {notes!r}")
    # Played with the mouse, or with the space bar and Return alone.
    controls = {c.text for c in root.findall("supports/control")}
    h.check(controls == {"pointing", "keyboard"}, f"the metainfo supports {sorted(controls)}, not pointing and keyboard")
    rating = root.find("content_rating")
    h.check(rating is not None and rating.get("type") == "oars-1.1", "the metainfo has no OARS 1.1 rating")
    given = {a.get("id"): a.text for a in rating.findall("content_attribute")}
    h.check(given, "the content rating answers none of the questions")
    beyond_none = {k: v for k, v in given.items() if v != "none"}
    h.check(beyond_none == CONTENT_RATING, f"the content rating is {beyond_none}, not {CONTENT_RATING}")
    page = subprocess.run(["man", "-l", MAN_PAGE], capture_output=True, text=True,
                          env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")).stdout
    for heading in ("SYNOPSIS", "OPTIONS", "SEE ALSO"):
        h.check(re.search(rf"^{heading}$", page, re.M), f"the manual page has no {heading}")
    options = page.split("OPTIONS", 1)[-1]
    for option in ("--help", "--version"):
        h.check(option in options, f"the manual page's OPTIONS do not say {option}")
    page = subprocess.run(["man", "-l", JAPANESE_MAN_PAGE], capture_output=True, text=True,
                          env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")).stdout
    for heading in ("書式", "オプション", "関連項目"):
        h.check(re.search(rf"^{heading}$", page, re.M), f"the Japanese manual page has no {heading}")
    languages = {lang.text: lang.get("percentage") for lang in root.findall("languages/lang")}
    h.check(languages == LANGUAGES, f"the metainfo lists the languages {languages}, not {LANGUAGES}")


def exec_line():
    """The desktop entry's Exec, as a desktop starts it (field codes dropped)."""
    with open(DESKTOP, encoding="utf-8") as f:
        m = re.search(r"^Exec=(.+)$", f.read(), re.M)
    h.check(m, "the desktop entry has no Exec line")
    return [a for a in shlex.split(m.group(1)) if not re.fullmatch(r"%[a-zA-Z]", a)]


def throwaway_system(work):
    """Overlays each of SYSTEM_TREES with a writable layer in memory, in this
    run's own mounts; returns the folder where the machine's own trees stay
    in sight, unchanged, for the checks."""
    layers = os.path.join(work, "layers")
    machine = os.path.join(work, "machine")
    os.makedirs(layers)
    run_tool("mount", "-t", "tmpfs", "-o", "mode=0755", "hw-package-layers", layers)
    for tree in SYSTEM_TREES:
        name = tree.strip("/")
        seen = os.path.join(machine, name)
        os.makedirs(seen)
        run_tool("mount", "--bind", tree, seen)
        run_tool("mount", "-o", "remount,bind,ro", seen)
        upper, scratch = os.path.join(layers, name), os.path.join(layers, f"{name}.work")
        os.makedirs(upper)
        os.makedirs(scratch)
        run_tool("mount", "-t", "overlay", "overlay", "-o",
                 f"lowerdir={tree},upperdir={upper},workdir={scratch}", tree)
    h.log(f"{', '.join(SYSTEM_TREES)} overlaid; the machine's own below {machine}")
    return machine


def mounts_under(folder):
    """This run's mount points inside `folder`, deepest first."""
    with open("/proc/self/mountinfo") as f:
        points = [line.split()[4] for line in f]
    return sorted((p for p in points if p.startswith(folder + "/")), key=len, reverse=True)


def machine_state(machine):
    """What the machine itself holds of the game: its installed trees and its
    entry in the package database (none, or a player's installed copy)."""
    with open(os.path.join(machine, DPKG_STATUS), encoding="utf-8", errors="replace") as f:
        entries = f.read().split("\n\n")
    entry = [e for e in entries if re.match(rf"Package: {PACKAGE}\n", e.lstrip("\n"))]
    return snapshot(machine), entry


def snapshot(under="/"):
    """Every path below the installed trees with its kind, size and times."""
    seen = {}
    for top in INSTALLED_TREES:
        for root, dirs, files in os.walk(os.path.join(under, top.lstrip("/"))):
            for name in dirs + files:
                path = os.path.join(root, name)
                st = os.lstat(path)
                seen[path] = (st.st_mode, st.st_size, st.st_mtime_ns, st.st_ctime_ns)
    return seen


class Player:
    """A user with a home of their own (and a runtime folder)."""

    def __init__(self, work, uid, data_home=None):
        self.uid = uid
        self.home = os.path.join(work, f"home-{uid}")
        self.runtime = os.path.join(work, f"runtime-{uid}")
        for d in (self.home, self.runtime):
            os.makedirs(d, mode=0o700)
            os.chown(d, uid, uid)
        self.data_home = data_home and os.path.join(self.home, data_home)

    def table(self):
        base = self.data_home or os.path.join(self.home, ".local", "share")
        return os.path.join(base, "hoshiwatari", h.SCORE_FILE)

    def read_table(self):
        with open(self.table(), "rb") as f:
            return f.read()

    def write_table(self, data):
        with open(self.table(), "wb") as f:
            f.write(data)
        os.chown(self.table(), self.uid, self.uid)

    def play(self, display, work):
        """Starts the game from the desktop entry's Exec, waits for its window,
        closes it as the window manager does, and returns the exit status."""
        env = dict(display.env, HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                   PATH="/usr/local/games:/usr/games:/usr/local/bin:/usr/bin:/bin",
                   PULSE_SERVER="unix:/nonexistent", LANG="C.UTF-8")
        env.pop("XDG_DATA_HOME", None)
        if self.data_home:
            env["XDG_DATA_HOME"] = self.data_home
        args = exec_line()
        if self.uid != 0:
            args = ["setpriv", f"--reuid={self.uid}", f"--regid={self.uid}", "--clear-groups", "--"] + args
        log_path = os.path.join(work, f"game-{self.uid}-{len(os.listdir(work))}.log")
        # Started from inside the installed program's folder: nothing may land there.
        proc = h.spawn(args, env=env, cwd=PROGRAM_DIR, stdout=log_path, stderr=subprocess.STDOUT)

        def window():
            h.check(proc.poll() is None, f"the game exited ({proc.returncode}) before showing its window")
            found = display.windows()
            return found[0] if found else None
        try:
            wid = h.wait_until(window, 30, f"the window of the game run by uid {self.uid}")
            # Closed as the window manager closes it, once it manages it.
            h.wait_until(lambda: display.extents(wid), 10, f"the frame of the game run by uid {self.uid}")
            display.run("wmctrl", "-i", "-c", f"0x{wid:x}")
            code = proc.wait(20)
        finally:
            h.end_process(proc)
            with open(log_path, "rb") as f:
                output = f.read().decode(errors="replace").strip()
            if output:
                h.log(f"game output (uid {self.uid}):\n{output}")
        h.log(f"uid {self.uid}: exit status {code}")
        return code


def check_command_line(player):
    """The launcher on the path answers --help (naming this user's ranking)
    and --version with no display, and refuses an unknown option."""
    env = {"HOME": player.home, "XDG_RUNTIME_DIR": player.runtime, "LANG": "C.UTF-8",
           "PATH": "/usr/local/games:/usr/games:/usr/local/bin:/usr/bin:/bin"}
    # The installed English catalogue, found through the link beside the program.
    english = dict(env, LANG="en_US.UTF-8")
    base = ["setpriv", f"--reuid={player.uid}", f"--regid={player.uid}", "--clear-groups", "--", "hoshiwatari"]
    for option, status, stream, words, language in (
            ("--help", 0, "stdout", f"ランキングのファイル: {player.table()}\n", env),
            ("--version", 0, "stdout", "ホシワタリver1.01 by ホシワタリ開発チーム\n", env),
            ("--frobnicate", 2, "stderr", "「--frobnicate」", env),
            ("--help", 0, "stdout", f"Ranking file: {player.table()}\n", english),
            ("--version", 0, "stdout", "Hoshiwatari ver1.01 by the Hoshiwatari team\n", english)):
        proc = subprocess.run(base + [option], env=language, capture_output=True, text=True, timeout=30)
        h.check(proc.returncode == status, f"hoshiwatari {option} gave status {proc.returncode}: {proc.stderr}")
        h.check(words in getattr(proc, stream), f"hoshiwatari {option} did not say {words!r}: {proc.stdout}{proc.stderr}")
    h.check(not os.path.exists(os.path.dirname(player.table())), "answering --help made the data folder")


def play_and_check(player, display, work, what):
    before = snapshot()
    code = player.play(display, work)
    h.check(code == 0, f"{what}: the close gave exit status {code}")
    after = snapshot()
    changed = sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))
    h.check(not changed, f"{what}: the installed tree changed: {changed}")
    h.check(os.path.isfile(player.table()), f"{what}: no table at {player.table()}")
    return player.read_table()


def scenario(source, deb, work):
    if deb is None:
        deb = build_package(source)
    h.log(f"package {deb}, {os.path.getsize(deb)} bytes")
    check_lintian(deb, source)
    check_control(deb, source)

    machine = throwaway_system(work)
    machine_before = machine_state(machine)

    def machine_unchanged(when):
        h.check(machine_state(machine) == machine_before,
                f"{when}: the machine's own installed trees or package database changed")

    installed = []
    try:
        run_tool(*APT, "install", os.path.abspath(deb))
        installed = run_tool("dpkg-query", "-L", PACKAGE).stdout.split()
        machine_unchanged("after the install")
        check_metadata()
        display = h.Display(work)

        first = Player(work, NOBODY)
        check_command_line(first)
        data = play_and_check(first, display, work, "a user's first run")
        h.check(data == bytes(h.TABLE_BYTES), f"the first run's table: {len(data)} bytes {data.hex()}")
        # A table with entries, and a second run that must keep it as it is.
        table = b"".join(name.ljust(10).encode() + score.to_bytes(2, "little")
                         for name, score in (("ABC", 120), ("DEF", 99), ("GHI", 64), ("JKL", 40), ("MNO", 31)))
        first.write_table(table)
        again = play_and_check(first, display, work, "a user's second run")
        h.check(again == table, f"the second run changed the table:\n  {again.hex()}\nnot\n  {table.hex()}")

        other = Player(work, OTHER, data_home="own-data")
        theirs = play_and_check(other, display, work, "another user's run")
        h.check(theirs == bytes(h.TABLE_BYTES), f"the other user's table: {theirs.hex()}")
        h.check(first.read_table() == table, "the other user's run changed the first user's table")

        root = Player(work, 0)
        mine = play_and_check(root, display, work, "root's run")
        h.check(mine == bytes(h.TABLE_BYTES), f"root's table: {mine.hex()}")
        display.close()
    finally:
        if installed or run_tool("dpkg-query", "-W", PACKAGE, check=False).returncode == 0:
            h.log("purging the package")
            run_tool(*APT, "purge", PACKAGE)
    left = [p for p in installed if os.path.lexists(p) and not os.path.isdir(p)]
    h.check(not left, f"files left after the purge: {left}")
    left_dirs = [p for p in (PROGRAM_DIR, DATA_DIR) if os.path.lexists(p)]
    h.check(not left_dirs, f"folders left after the purge: {left_dirs}")
    h.check(first.read_table() == table, "the purge took the user's own table")
    machine_unchanged("after the purge")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", required=True, help="the project's source folder")
    parser.add_argument("--deb", help="a package already built (default: build one)")
    args = parser.parse_args()
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda s, _f: sys.exit(128 + s))
    if os.geteuid() != 0:
        print("SKIP: installing the package with apt needs root (CI runs this test as root)")
        sys.exit(h.SKIP_CODE)
    h.private_mounts()
    for tool in ("lintian", "desktop-file-validate", "appstreamcli", "setpriv", "apt-get"):
        if not shutil.which(tool):
            print(f"FAIL: {tool} is missing: run tools/deps.sh test")
            sys.exit(1)
    work = tempfile.mkdtemp(prefix="hw-package-")
    os.chmod(work, 0o755)   # the players reach their homes inside it
    status = 1
    try:
        scenario(os.path.abspath(args.source), args.deb, work)
        status = 0
        h.log("PASS")
    except h.Failure as e:
        h.log(f"FAIL: {e}")
    except Exception:
        traceback.print_exc()
        h.log("FAIL: the test broke")
    finally:
        h.end_all_children()
        # The mount points in the work folder let go, so that it can go
        # (the overlays themselves end with this run's mounts). Never removed
        # while the machine's trees are still in sight below it.
        for point in mounts_under(work):
            run_tool("umount", "--lazy", point, check=False)
        if mounts_under(work):
            status = status or 1
            h.log(f"FAIL: mounts left below {work}: {mounts_under(work)}")
        if status == 0:
            shutil.rmtree(work, ignore_errors=True)
        else:
            h.log(f"work folder kept: {work}")
    sys.exit(status)


if __name__ == "__main__":
    main()
