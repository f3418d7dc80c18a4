# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The game as a screen reader finds it. An accessibility bus of its own
(at-spi-bus-launcher in a D-Bus session of its own) is switched on as a
screen reader switches it (org.a11y.Status IsEnabled and
ScreenReaderEnabled), the game starts with no Qt accessibility variable, and
its accessible tree is read with pyatspi:

  reader  the words of each opening page after its click, with an event for
          each; the pictures' descriptions; the distance after a few beats;
          the melting words; the death words after a flight left alone; the
          ranking box's title and text
  prompt  the name prompt's words and its field, named by them, as a name
          is typed
  keys    one switch: the pages turned by the space bar and Return, a quick
          second press counted as a double click's, a flight to a distance
          by keys alone
  orca    the screen reader itself (Orca, speaking through speech-dispatcher
          and espeak-ng into a null sink) and a game played with the space
          bar: from Orca's log, every page, the flight's start, the melting
          words, the death, the name prompt's distance and place, and the
          ending pages are each spoken once, in the order shown
  orca-options  Orca and the オプション menu by the keyboard: each item read
          ticked or not, and 無限モード read ticked once chosen; the bar's
          初期化スタート read in kana, and the ranking box read in words the
          Japanese voice can say
  orca-death-keys  Orca speaking Japanese, and the space bar held through a
          fall and the death: the death's words, cut by its repeats, said
          again as it is let go and heard at the sink to their end
"""

import os
import re
import struct
import subprocess
import sys
import time

import harness as h

# pyatspi is Debian's, for Debian's own Python.
SYSTEM_PYTHON = "/usr/bin/python3"
try:
    import gi  # noqa: F401
except ImportError:
    if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) and os.access(SYSTEM_PYTHON, os.X_OK):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    raise

RANKING_MENU = 3        # メニュウ, オプション, 初期化スタート, ランキング

OPEN0 = "\nあるところに\nとおいい　よるのほしぞらに\nあこがれをもった　せいねんが　いました。"
OPEN1 = "\nそこで\nせいねんは　ろうではねをつくり　\nうちゅうへと　とびだったのです。"
# What a screen reader is given is in kana where the screen shows kanji:
# the Japanese voice cannot read kanji.
MELTING = "つ、つばさがとける"
FALLEN = "のぞみも　たっせられぬまま\nしんでしまった　せいねんの　たましいは\nとわに　うちゅうを　さまようのです。"
HOW_TO_START = "クリック、スペースキーかリターンキーではじまります。"
HERO = "ミルテオ"
PICTURE_WORDS = {
    "stt.bmp": "タイトル「ホシワタリ」。よるの　ふるさとの　おかから、つばさの　せいねんが　とおくの　ほしへ　とびたつ　え",
    "open0.bmp": "よるの　おかに　たつ　ちいさな　せいねんが、そらに　ひかる　ほしへ　てを　のばしている　え",
    "open1.bmp": "ろうの　つばさの　せいねんが、まちの　あかりの　ともる　ふるさとを　はなれ、ほしを　めざして　うちゅうへ　のぼっていく　え",
}
# The table the ranking box lists: one entry and four places never filled.
TABLE = (b"HOSHI" + b" " * 5 + struct.pack("<h", 17)) + (bytes(10) + struct.pack("<h", 0)) * 4
RANKING_TEXT = "\n0・・・HOSHI     (17)" + "".join(f"\n{i}・・・          (0)" for i in range(1, 5))
# As a screen reader is given it: the dots, which the Japanese voice reads
# as letters, as commas, and a place never filled called so.
RANKING_SPOKEN = "0、HOSHI、17" + "".join(f"\n{i}、なまえなし、0" for i in range(1, 5))

# Longer than any desktop's double-click time: two presses this far apart
# are two clicks.
SINGLE_GAP_S = 0.7


class Bus:
    """A D-Bus session with the accessibility bus launcher in it, switched
    on as a screen reader does."""

    def __init__(self, run, user=None):
        self.proc, self.address, _ = h.accessibility_session(run, user=user)
        self.user = user
        # pyatspi finds the accessibility bus through the session bus.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        from gi.repository import Gio, GLib
        self.Gio, self.GLib = Gio, GLib
        self.session = Gio.DBusConnection.new_for_address_sync(
            self.address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        h.wait_until(lambda: self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)))[0],
                     20, "the accessibility bus launcher on the session bus", interval=0.05)
        for switch in ("IsEnabled", "ScreenReaderEnabled"):
            self._call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                       GLib.Variant("(ssv)", ("org.a11y.Status", switch, GLib.Variant("b", True))))
        h.log(f"accessibility bus switched on in session {self.address}")

    def _call(self, name, path, interface, method, args):
        reply = self.session.call_sync(name, path, interface, method, args, None,
                                       self.Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack() if reply is not None else ()


class Reader:
    """What a screen reader hears: the tree, read from the top, and every
    change of a text or a name, in the order the game sent them."""

    def __init__(self, title=h.TITLE):
        self.title = title   # the game window's, and its boxes'
        import pyatspi
        from gi.repository import GLib
        self.pyatspi, self.context = pyatspi, GLib.MainContext.default()
        self.events = []
        # Listening before the game starts: a program sends only the events
        # somebody listens to.
        pyatspi.Registry.registerEventListener(self._heard, "object:text-changed:insert",
                                               "object:property-change:accessible-name")
        self.pid = None

    def _heard(self, event):
        try:
            self.events.append((event.type, event.source.name, event.any_data))
        except Exception as e:  # an object gone by the time it is read
            self.events.append((event.type, None, repr(e)))

    def pump(self):
        """Handles every event that has come in."""
        while self.context.pending():
            self.context.iteration(False)

    def app(self):
        self.pump()
        for app in self.pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:
                continue
        return None

    def find(self, root, predicate):
        """Every object below root (root included) for which predicate holds."""
        found = []

        def walk(node, depth):
            if node is None or depth > 12:
                return
            try:
                if predicate(node):
                    found.append(node)
                children = list(node)
            except Exception:
                return
            for c in children:
                walk(c, depth + 1)
        walk(root, 0)
        return found

    def canvas(self):
        """The game window's client area: the filler beside the menu bar."""
        app = self.app()
        if app is None:
            return None
        frames = [c for c in app if c is not None and c.getRoleName() == "frame" and c.name == self.title]
        if not frames:
            return None
        fillers = [c for c in frames[0] if c is not None and c.getRoleName() == "filler"]
        return fillers[0] if fillers else None

    def shown(self):
        """(role, name, text) of each object the canvas holds, front to back."""
        canvas = self.canvas()
        if canvas is None:
            return None
        items = []
        for c in canvas:
            if c is None:
                continue
            text = None
            if c.getRoleName() == "label":
                t = c.queryText()
                text = t.getText(0, t.characterCount)
            items.append((c.getRoleName(), c.name, text))
        return items

    def label_text(self):
        items = self.shown() or []
        labels = [text for role, _, text in items if role == "label"]
        return labels[0] if labels else None

    def wait_label(self, words, what, timeout=10):
        """Waits until the label reads exactly `words`, and until the event
        that announced them has come in."""
        seen = []

        def probe():
            text = self.label_text()
            seen.append(text)
            return text == words and self.heard(words)
        try:
            h.wait_until(probe, timeout, what, interval=0.05)
        except h.Failure:
            raise h.Failure(f"{what}: the label read {seen[-1]!r}; events heard: {self.events[-6:]!r}")
        h.log(f"{what}: {words!r}, announced")

    def heard(self, words):
        """A text insertion or a name change that says `words`."""
        self.pump()
        return any((kind.startswith("object:text-changed:insert") and data == words)
                   or (kind.startswith("object:property-change:accessible-name") and name == words)
                   for kind, name, data in self.events)

    def said(self):
        """The words of every text insertion heard, in order."""
        self.pump()
        return [data for kind, _, data in self.events if kind.startswith("object:text-changed:insert")]

    def graphics(self):
        return [name for role, name, _ in (self.shown() or []) if role == "image"]


def start(run, bus, reader, label, table=None, extra_env=None):
    """The game on its title, its tree read by the reader."""
    folder = run.copy_stage(label)
    if table is not None:
        with open(os.path.join(folder, h.SCORE_FILE), "wb") as f:
            f.write(table)
    reader.events.clear()
    # No Qt accessibility variable: the game joins because the bus is on.
    game = run.start(folder, {"DBUS_SESSION_BUS_ADDRESS": bus.address, "QT_ACCESSIBILITY": None,
                              "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None, "AT_SPI_BUS_ADDRESS": None,
                              **(extra_env or {})})
    reader.pid = game.proc.pid
    game.find_canvas()
    h.wait_until(lambda: reader.graphics() == [PICTURE_WORDS["stt.bmp"]], 20,
                 "the title picture, described, in the accessible tree", interval=0.1)
    h.wait_until(lambda: reader.label_text() == HOW_TO_START, 10, "the label reading how to start on the title",
                 interval=0.05)
    return game


def wait_graphics(reader, names, what):
    h.wait_until(lambda: reader.graphics() == names, 10, f"{what}: graphics {names}", interval=0.05)


def ranking_box(run, game, reader):
    """Opens the ranking box from the menu bar; returns its accessible
    object once its words are in the tree."""
    game.display.click(*game.menu_captions()[RANKING_MENU])
    h.wait_until(game.other_windows, 10, f"the ranking box titled {reader.title}")

    def box():
        app = reader.app()
        if app is None:
            return None
        boxes = [c for c in app if c is not None and c.getRoleName() in ("dialog", "alert")
                 and c.name == reader.title]
        return boxes[0] if boxes else None
    return h.wait_until(box, 10, "the ranking box in the accessible tree", interval=0.05)


def box_words(reader, box):
    """The texts of the labels in a box, its line ends as line breaks."""
    labels = reader.find(box, lambda n: n.getRoleName() == "label" and n.name)
    return [n.name.replace("\r\n", "\n") for n in labels]


def reader_case(run, bus, reader):
    game = start(run, bus, reader, "reader", TABLE)

    game.click_canvas(0.5, 0.5)
    h.expect_picture(run, game, "open0.bmp")
    reader.wait_label(OPEN0, "the first page")
    wait_graphics(reader, [PICTURE_WORDS["open0.bmp"]], "the first page")

    game.click_canvas(0.5, 0.6)
    h.expect_picture(run, game, "open1.bmp")
    reader.wait_label(OPEN1, "the second page")
    wait_graphics(reader, [PICTURE_WORDS["open1.bmp"]], "the second page")

    game.click_canvas(0.5, 0.7)
    h.expect_flight(run, game)
    reader.wait_label("きょり 1", "the flight start")
    # The story picture is hidden: the hero is the one picture left.
    wait_graphics(reader, [HERO], "the flight")

    # Four beats: the second and the fourth count. The clicks land apart
    # so that no two make a double click.
    points = [game.canvas_point(0.4, 0.5), game.canvas_point(0.6, 0.6)]
    for i in range(4):
        run.display.click(*points[i % 2])
    reader.wait_label("きょり 3", "the distance after four beats")

    # Beats in quick succession lift him past the top: the wings melt. The
    # words may give way to the distance at once; their event stays heard.
    beats = 0
    while not reader.heard(MELTING):
        h.check(beats < 40, f"no melting words after {beats} more beats: {reader.label_text()!r}")
        run.display.click(*points[beats % 2])
        beats += 1
    h.log(f"the melting words announced after {beats} more beats")

    # Left alone he falls to the bottom.
    reader.wait_label(FALLEN, "the death", timeout=40)
    wait_graphics(reader, [HERO], "the death")
    h.log(f"words said, in order: {reader.said()!r}")

    game.click_canvas(0.5, 0.5)
    h.expect_picture(run, game, "stt.bmp", label="title-again")
    wait_graphics(reader, [PICTURE_WORDS["stt.bmp"]], "the title again")
    h.wait_until(lambda: reader.label_text() == HOW_TO_START, 10, "how to start on the title again")

    box = ranking_box(run, game, reader)
    words = box_words(reader, box)
    h.check(RANKING_SPOKEN in words, f"the ranking box reads {words!r}, not {RANKING_SPOKEN!r}")
    h.log(f"the ranking box {box.getRoleName()} {box.name!r} reads {RANKING_SPOKEN!r}")
    run.display.key(game.other_windows()[0], "Return")
    h.wait_until(lambda: not game.other_windows(), 10, "the ranking box to close")
    game.close()
    h.check(game.wait_exit() == 0, "closing the game did not exit with 0")


class Keys:
    """Presses on the game's window, each single press at least
    SINGLE_GAP_S after the one before."""

    def __init__(self, run, game):
        self.run, self.game, self.last = run, game, None

    def press(self, *keys, delay_ms=None):
        while self.last is not None and time.monotonic() - self.last < SINGLE_GAP_S:
            time.sleep(0.01)
        self.run.display.run("xdotool", "windowactivate", "--sync", str(self.game.wid), check=False)
        args = ["xdotool", "key", "--clearmodifiers"]
        if delay_ms is not None:
            args += ["--delay", str(delay_ms)]
        self.run.display.run(*args, *keys)
        self.last = time.monotonic()


def keys_case(run, bus, reader):
    game = start(run, bus, reader, "keys")
    keys = Keys(run, game)

    # Two presses 100 ms apart are a double click: one page.
    keys.press("space", "space", delay_ms=100)
    h.expect_picture(run, game, "open0.bmp")
    reader.wait_label(OPEN0, "the first page by a double press")
    # Every key press has been handled once the box that a later click
    # opens is in the tree; the label's words, read from the game after
    # that, come after every event it sent before.
    ranking_box(run, game, reader)
    h.check(reader.label_text() == OPEN0, f"the label reads {reader.label_text()!r} behind the box")
    h.check(reader.said() == [OPEN0], f"a double press turned more than one page: {reader.said()!r}")
    run.display.key(game.other_windows()[0], "Return")
    h.wait_until(lambda: not game.other_windows(), 10, "the ranking box to close")

    keys.press("Return")
    h.expect_picture(run, game, "open1.bmp")
    reader.wait_label(OPEN1, "the second page by Return")

    keys.press("space")
    h.expect_flight(run, game)
    reader.wait_label("きょり 1", "the flight start by the space bar")

    # Eight beats, each a single press: every second one counts, up to
    # distance 5. A beat in every 0.7 s lifts the hero faster than the
    # gravity lowers him this early in the flight, and never to the top.
    for beat in range(1, 9):
        keys.press("space" if beat % 2 else "Return")
        if beat % 2 == 0:
            reader.wait_label(f"きょり {1 + beat // 2}", f"the distance after beat {beat}")
    h.expect_flight(run, game)
    h.check(reader.said()[-4:] == ["きょり 2", "きょり 3", "きょり 4", "きょり 5"], f"the distances said: {reader.said()!r}")
    game.close()
    h.check(game.wait_exit() == 0, "closing the game did not exit with 0")


def menu_keys_case(run, bus, reader):
    """The menu bar by the keyboard alone: Alt, the arrows to ランキング,
    Return; the box closed with Return, another time with Escape. The
    space bar then turns the page: the keyboard is the canvas's again."""
    game = start(run, bus, reader, "menu-keys", TABLE)
    keys = Keys(run, game)

    def bar_focus():
        """The caption of the menu-bar item that has the keyboard, if any."""
        bars = reader.find(reader.app(), lambda n: n.getRoleName() == "menu bar")
        focused = [c.name for bar in bars for c in bar
                   if c is not None and c.getState().contains(reader.pyatspi.STATE_FOCUSED)]
        return focused[0] if focused else None
    # As the screen reader has them: 初期化スタート in kana.
    captions = ["メニュウ", "オプション", "しょきか スタート", "ランキング"]
    for close, page in (("Return", OPEN0), ("Escape", OPEN1)):
        # Each key waits for the one before to have moved the keyboard. Alt
        # alone is pressed again when nothing came of it: with the
        # accessibility bus on, Qt hands each key to the bus's registry
        # before it takes it itself, and on a busy machine an Alt can be
        # lost on that way (a player presses it again too).
        for attempt in range(3):
            keys.press("alt")
            try:
                h.wait_until(lambda: bar_focus() == captions[0], 4, f"Alt to give {captions[0]} the keyboard")
                break
            except h.Failure:
                h.check(attempt < 2, f"three presses of Alt never gave {captions[0]} the keyboard")
                h.log(f"Alt press {attempt + 1} gave {captions[0]} no keyboard (focus on {bar_focus()!r}); again")
                if bar_focus() is not None:
                    keys.press("Escape")
        for caption in captions[1:]:
            keys.press("Right")
            h.wait_until(lambda: bar_focus() == caption, 10, f"Right to move the keyboard to {caption}")
        keys.press("Return")
        h.wait_until(game.other_windows, 10, f"the ranking box, opened from the keyboard (closed by {close})")
        run.display.key(game.other_windows()[0], close)
        h.wait_until(lambda: not game.other_windows(), 10, f"the ranking box to close with {close}")
        keys.press("space")
        reader.wait_label(page, f"the page turned by the space bar after the box closed with {close}")
    game.close()
    h.check(game.wait_exit() == 0, "closing the game did not exit with 0")


def held_case(run, bus, reader):
    """Space held down for seconds: one page turns, and the X server sends
    the game the repeats as presses alone with one release at the end. Sent
    as a release and a press each, a repeat reads as a new press whenever
    the game has read the release before the press has come in, as on a
    busy machine. What the game is sent is read from Qt's own log of the
    events it takes from the X server."""
    game = start(run, bus, reader, "held", extra_env={"QT_LOGGING_RULES": "qt.qpa.events=true"})
    run.display.run("xdotool", "windowactivate", "--sync", str(game.wid), check=False)
    run.display.run("xdotool", "keydown", "space")
    # Long past the repeat's delay: the server repeats the key many times.
    time.sleep(3)
    run.display.run("xdotool", "keyup", "space")
    # Every key event has been handled once the box a later click opens
    # is in the tree.
    ranking_box(run, game, reader)
    said = reader.said()
    run.display.key(game.other_windows()[0], "Return")
    h.wait_until(lambda: not game.other_windows(), 10, "the ranking box to close")
    h.check(said == [OPEN0], f"a held space bar turned more than one page: {said!r}")
    log = game.output()
    presses, releases = log.count("XCB_KEY_PRESS"), log.count("XCB_KEY_RELEASE")
    h.check(presses > 10, f"the server repeated the held key {presses} times only")
    # The Return that closed the box is the game's too.
    h.check(releases <= 2, f"the game was sent {releases} key releases for one held key and a Return")
    h.log(f"three seconds of a held space bar: {presses} presses, {releases} releases, one page")
    game.close()
    h.check(game.wait_exit() == 0, "closing the game did not exit with 0")


# Shown with its kanji, read in kana.
PROMPT_NAME = "1い"
PROMPT = "1いを　とりました。\nなんて　ながい　きょりでしょう、\nなまえを　いれてね！（はんかく 10もじ）"


def prompt_case(run, bus, reader):
    """The name prompt's words and its field, as the player types."""
    game = start(run, bus, reader, "prompt")
    h.tick_infinite_mode(run, game)
    h.fly(run, game, 31)
    run.display.click(*game.menu_captions()[h.RESTART_MENU])
    window = h.wait_until(lambda: run.display.windows("1位"), 10, "the name prompt titled 1位")[0]

    def prompt():
        app = reader.app()
        # Titled 1位 on the screen, called by its kana to a screen reader.
        found = [c for c in app if c is not None and c.getRoleName() == "dialog" and c.name == PROMPT_NAME] if app else []
        return found[0] if found else None
    box = h.wait_until(prompt, 10, "the name prompt in the accessible tree", interval=0.05)
    words = box_words(reader, box)
    h.check(PROMPT in words, f"the name prompt reads {words!r}, not {PROMPT!r}")
    run.display.run("xdotool", "windowactivate", "--sync", str(window), check=False)
    run.display.run("xdotool", "type", "--delay", "40", "HOSHI")

    def typed():
        fields = reader.find(box, lambda n: n.getRoleName() == "text")
        if not fields:
            return None
        t = fields[0].queryText()
        return (fields[0].name.replace("\r\n", "\n"), t.getText(0, t.characterCount))
    h.wait_until(lambda: typed() == (PROMPT, "HOSHI"), 10, "the field, named by the prompt, to read HOSHI",
                 interval=0.05)
    h.log(f"the name prompt reads {PROMPT!r}; its field {typed()!r}")
    run.display.run("xdotool", "key", "Return")
    h.wait_until(lambda: not run.display.windows("1位"), 10, "the name prompt to close")
    h.expect_picture(run, game, "stt.bmp", label="after-entry")
    game.close()
    h.check(game.wait_exit() == 0, "closing the game did not exit with 0")


ORCA = "/usr/bin/orca"
REGISTRY = "/usr/libexec/at-spi2-registryd"
# Orca writes its debug log through a large buffer: a line at a time, so
# that what it says can be read while it runs.
ORCA_WRAPPER = """
import builtins, runpy, sys
log = sys.argv[1]
plain_open = builtins.open
def line_open(file, mode="r", buffering=-1, *args, **kwargs):
    if file == log and ("w" in mode or "a" in mode):
        buffering = 1
    return plain_open(file, mode, buffering, *args, **kwargs)
builtins.open = line_open
sys.argv = ["orca", "--debug", "--debug-file", log]
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""

TITLE_WORDS = PICTURE_WORDS["stt.bmp"] + "\n" + HOW_TO_START
RESTART_SPOKEN = "しょきか スタート"
RANKING_UNFILLED = "\n".join(f"{i}、なまえなし、0" for i in range(5))
FLIGHT_START = "とびたった。きょり 1"
END0 = "ほしにおりたつと\nそこは\nあれはてた　さばくの　ちでした"
END1 = "せいねんの　あこがれた\nきらきらひかる　あのほしは\nとおいいところでしか\nみられないものだったのです"


class Orca:
    """Orca on the accessibility bus, speaking through speech-dispatcher
    into a null sink; what it says is read from its debug log."""

    def __init__(self, run, bus, sound, user, language=None):
        """Orca, its registry and its speech-dispatcher run as `user`, the
        run's own: Orca runs once per user, and so never meets another
        run's Orca nor this machine's. `language`: the locale's variables
        Orca runs in, whose language it speaks with."""
        for program in (ORCA, REGISTRY):
            h.check(os.access(program, os.X_OK), f"{program} is missing (Debian's orca, at-spi2-core)")
        env = user.env({**run.display.env, "DBUS_SESSION_BUS_ADDRESS": bus.address,
                        "PULSE_SERVER": f"unix:{sound.socket}",
                        # Orca's own words ("checked") in English whatever
                        # this machine's language.
                        "LC_ALL": "C.UTF-8", **(language or {})})
        for key in ("QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "AT_SPI_BUS_ADDRESS"):
            env.pop(key, None)
        h.spawn(user.command([REGISTRY, "--use-gnome-session=false"]), env=env,
                stdout=os.path.join(run.work, "registryd.log"), stderr=subprocess.STDOUT)
        self.log_path = os.path.join(user.home, "orca-debug.log")
        h.spawn(user.command([SYSTEM_PYTHON, "-c", ORCA_WRAPPER, self.log_path]), env=env,
                stdout=os.path.join(run.work, "orca.log"), stderr=subprocess.STDOUT)
        h.wait_until(lambda: "SPEECH OUTPUT:" in self.text(), 60, "Orca's first words in its log", interval=0.1)
        h.log(f"Orca runs, logging to {self.log_path}")

    def text(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def said(self):
        """Every utterance Orca sent to speech, in order."""
        # An utterance of several lines goes on in indented lines.
        text = re.sub(r"\n {18}", "\n", self.text())
        return re.findall(r"SPEECH OUTPUT: '(.*?)' ?\[?\{'", text, re.S)

    def mark(self):
        """Where the log stands: what is said from now on comes after it."""
        return len(self.said())

    def speech(self):
        """What Orca did with its speech, in order: ("say", words) for each
        utterance, ("stop", None) for each time it stopped speaking (at a
        key press, before it hands the key on)."""
        text = re.sub(r"\n {18}", "\n", self.text())
        found = re.finditer(r"SPEECH OUTPUT: '(.*?)' ?\[?\{'|DEFAULT: Interrupting presentation", text, re.S)
        return [("say", m.group(1)) if m.group(1) is not None else ("stop", None) for m in found]

    def said_since(self, mark, words):
        return any(words in u for u in self.said()[mark:])

    def wait_said(self, words, what, timeout=20, after=0):
        """Waits until an utterance after the mark holds `words`."""
        try:
            h.wait_until(lambda: self.said_since(after, words), timeout, what, interval=0.05)
        except h.Failure:
            raise h.Failure(f"{what}: Orca never said {words!r}; its last words: {self.said()[-8:]!r}")
        h.log(f"{what}: said")


def key_heard(run, orca, key, words, what):
    """Presses `key` and waits until Orca says `words` after it."""
    mark = orca.mark()
    run.display.run("xdotool", "key", key)
    orca.wait_said(words, what, after=mark)


class SpaceBar:
    """The space bar on the game's window. A pair of presses in quick
    succession is one wing beat: the second press of a pair is a double
    click's, and the press after it begins a click again."""

    def __init__(self, run, game):
        self.run, self.game, self.last = run, game, None
        run.display.run("xdotool", "windowactivate", "--sync", str(game.wid), check=False)

    def press(self):
        """One press, alone: a click."""
        while self.last is not None and time.monotonic() - self.last < SINGLE_GAP_S:
            time.sleep(0.01)
        self.run.display.run("xdotool", "key", "space")
        self.last = time.monotonic()

    def beat(self):
        """One click, whenever the one before was."""
        self.run.display.run("xdotool", "key", "--delay", "30", "space", "space")
        self.last = time.monotonic()

    def press_until(self, done, what, tries=4, wait_s=2):
        """Presses, one at a time, until `done` gives something, and gives
        it: a page that ends a flight takes no key in its first moments, so
        that its words are heard, and a player presses again."""
        for _ in range(tries):
            self.press()
            try:
                return h.wait_until(done, wait_s, what, interval=0.05)
            except h.Failure:
                continue
        raise h.Failure(f"{what}: not after {tries} presses")


class Steering:
    """Where the hero is and how far he has flown, read from the accessible
    tree as the flight goes (without listening to its events)."""

    def __init__(self, game):
        import pyatspi
        self.pyatspi, self.game = pyatspi, game

    def canvas(self):
        for app in self.pyatspi.Registry.getDesktop(0):
            try:
                if app is None or app.get_process_id() != self.game.proc.pid:
                    continue
                for frame in app:
                    if frame is not None and frame.getRoleName() == "frame" and frame.name == h.TITLE:
                        for c in frame:
                            if c is not None and c.getRoleName() == "filler":
                                return c
            except Exception:
                continue
        return None

    def read(self):
        """(the label's words, the hero's altitude as a share of the canvas
        from its bottom), or None between two pages."""
        canvas = self.canvas()
        if canvas is None:
            return None
        try:
            area = canvas.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
            words, altitude = None, None
            for c in canvas:
                if c.getRoleName() == "label":
                    t = c.queryText()
                    words = t.getText(0, t.characterCount)
                elif c.getRoleName() == "image" and c.name == HERO:
                    hero = c.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
                    altitude = 1.0 - (hero.y - area.y) / area.height
            return words, altitude
        except Exception:
            return None


def distance_of(words):
    """The distance the label reads during a flight ("きょり 12"), or None."""
    found = re.fullmatch(r"きょり (\d+)", words or "")
    return int(found.group(1)) if found else None


def fly_by_keys(keys, steering, distance, aim=0.6):
    """A flight until the label reads `distance`: a beat whenever the hero
    is below `aim` of the height."""
    started = time.monotonic()
    while True:
        seen = steering.read()
        h.check(time.monotonic() - started < 120, f"the flight took too long: {seen!r}")
        if seen is None or seen[0] is None:
            continue
        words, altitude = seen
        flown = distance_of(words)
        if flown == distance or flown is None and words != MELTING:
            return words
        if altitude is not None and altitude < aim:
            keys.beat()
        else:
            time.sleep(0.02)


def start_with_orca(run, bus, label, prepare=None, language=None):
    """Orca (in the locale `language` gives, if any), then the game on its
    title with no Qt accessibility variable, its sound into Orca's null
    sink (the Orca's `server`). `prepare` is given the game's folder before
    it starts."""
    import sound
    user = bus.user
    if user is None:
        raise h.Skip("Orca runs as a user of the test's own, which needs root")
    server = sound.SoundServer(run.work)
    orca = Orca(run, bus, server, user, language)
    orca.server = server
    # The game is the same user's, as in a player's session.
    folder = run.copy_stage(label)
    if prepare:
        prepare(folder)
    for root, dirs, files in os.walk(folder):
        for name in [root] + [os.path.join(root, n) for n in dirs + files]:
            os.chown(name, user.uid, user.uid)
    game = run.start(folder, {**user.env({}), "DBUS_SESSION_BUS_ADDRESS": bus.address, "QT_ACCESSIBILITY": None,
                              "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None, "AT_SPI_BUS_ADDRESS": None,
                              "PULSE_SERVER": f"unix:{server.socket}"},
                     wrapper=user.command([]))
    game.find_canvas()
    return orca, game


def orca_case(run, bus, _reader):
    orca, game = start_with_orca(run, bus, "orca")
    open0, open1 = OPEN0.lstrip("\n"), OPEN1.lstrip("\n")
    where_open0 = open0 + "\n" + PICTURE_WORDS["open0.bmp"]
    orca.wait_said(TITLE_WORDS, "the title, as the window takes the focus")
    # A menu item chosen: the focus is back on the canvas, which Orca reads.
    mark = orca.mark()
    h.tick_infinite_mode(run, game)
    orca.wait_said(TITLE_WORDS, "the title, the focus back from the menu", after=mark)
    keys = SpaceBar(run, game)

    # The story, each page after its press.
    mark = orca.mark()
    keys.press()
    orca.wait_said(open0, "the first page", after=mark)
    # Orca's "where am I" (Enter on the keypad) reads what the canvas shows now.
    run.display.run("xdotool", "key", "KP_Enter")
    orca.wait_said(where_open0, "where am I on the first page", after=mark)
    # Flat review's line (Up on the keypad): the page's words and its picture.
    flat_from = orca.mark()
    run.display.run("xdotool", "key", "KP_Up")
    orca.wait_said(OPEN0 + " " + PICTURE_WORDS["open0.bmp"], "flat review on the first page", after=flat_from)
    flat_to = orca.mark()
    mark = orca.mark()
    keys.press()
    orca.wait_said(open1, "the second page", after=mark)
    keys.press()
    orca.wait_said(FLIGHT_START, "the flight's start", after=mark)

    # A flight of 31 in infinite mode, then up to the top and the melting
    # wings, then left alone to the bottom.
    steering = Steering(game)
    reached = fly_by_keys(keys, steering, 31)
    h.check(distance_of(reached) == 31, f"the flight ended at {reached!r}")
    mark = orca.mark()
    beats = 0
    while not orca.said_since(mark, MELTING):
        h.check(beats < 200, f"no melting words after {beats} beats")
        keys.beat()
        beats += 1
    orca.wait_said(FALLEN, "the death", timeout=60, after=mark)

    # The next press: the name prompt, which says how far he flew and
    # which place that is; how far he flew is what the entry keeps in
    # scr.dat once the game is closed.
    mark = orca.mark()
    prompt = keys.press_until(lambda: run.display.windows("1位"), "the name prompt titled 1位")[0]
    orca.wait_said("、いちい", "the prompt's distance and place", after=mark)
    heard_match = next(m for u in orca.said()[mark:] for m in [re.search(r"きょり (\d+)、いちい", u)] if m)
    prompt_heard, prompt_distance = heard_match.group(0), int(heard_match.group(1))
    run.display.activate(prompt)
    run.display.run("xdotool", "type", "--delay", "40", "HOSHI")
    mark = orca.mark()
    run.display.run("xdotool", "key", "Return")
    h.wait_until(lambda: not run.display.windows("1位"), 10, "the name prompt to close")
    orca.wait_said(TITLE_WORDS, "the title after the prompt", after=mark)

    # A game to the goal: the story again, a flight of 30 and both ending pages.
    mark = orca.mark()
    h.tick_infinite_mode(run, game)
    orca.wait_said(TITLE_WORDS, "the title, the focus back from the menu again", after=mark)
    keys = SpaceBar(run, game)
    mark = orca.mark()
    for _ in range(3):
        keys.press()
    orca.wait_said(FLIGHT_START, "the second flight's start", after=mark)
    reached = fly_by_keys(keys, steering, 30)
    h.check(reached.lstrip("\n") == END0, f"the flight ended at {reached!r}")
    mark = orca.mark()
    orca.wait_said(END0, "the first ending page", after=mark - 1)
    keys.press_until(lambda: orca.said_since(mark, END1), "the second ending page")
    mark = orca.mark()
    keys.press_until(lambda: orca.said_since(mark, TITLE_WORDS), "the title after the ending")

    # Every text of the game that Orca said, in order: each once where it
    # was shown (the title also whenever the focus came back to it).
    expected = [TITLE_WORDS, TITLE_WORDS, open0, where_open0, open1, FLIGHT_START, MELTING, FALLEN,
                prompt_heard, TITLE_WORDS, TITLE_WORDS, open0, open1, FLIGHT_START, END0, END1, TITLE_WORDS]
    said = orca.said()
    said = said[:flat_from] + said[flat_to:]
    heard = [w for w in (game_words(u, expected) for u in said) if w is not None]
    h.log(f"Orca said, of the game's words: {heard!r}")
    # The beats towards the top go on until Orca is heard to say the
    # melting words, which it does a moment after the game: a beat in that
    # moment may take him back up from below the top, and the wings melt
    # again, in words again. Each melting is said; the order is judged.
    # A page that ends a flight takes no key in its first moments, and its
    # words, cut off by a press that came then, are said again as the key
    # is let go: heard twice in a row, they are one page.
    once = (MELTING, FALLEN, END0, END1)
    heard = [w for i, w in enumerate(heard) if not (w in once and i > 0 and heard[i - 1] == w)]
    # As the window is active again after the prompt, Orca reads the focused
    # canvas of its own accord at times, beside the game's notification.
    after_prompt = expected.index(prompt_heard) + 1
    read_twice = expected[:after_prompt] + [TITLE_WORDS] + expected[after_prompt:]
    h.check(heard in (expected, read_twice), f"Orca's words differ from the game's, in order: {heard!r}")
    # The prompt is called by its title's kana, and the Japanese voice says
    # every line of the game Orca spoke: "(en)" marks a word it could not.
    prompt_said = next(u for u in said if prompt_heard in u)
    h.check(prompt_said.startswith(PROMPT_NAME + " "), f"Orca called the name prompt {prompt_said!r}")
    for words in sorted(set(heard)):
        phonemes = subprocess.run(["espeak-ng", "-v", "ja", "-q", "-x", words], capture_output=True,
                                  text=True, check=True).stdout
        h.check("(en)" not in phonemes, f"the Japanese voice cannot say all of {words!r}: {phonemes!r}")
    h.log(f"espeak-ng's Japanese voice says each of the {len(set(heard))} lines")
    game.close()
    h.check(game.wait_exit() == 0, "closing the game did not exit with 0")
    with open(os.path.join(game.folder, h.SCORE_FILE), "rb") as f:
        first = f.read(12)
    flown = struct.unpack("<h", first[10:12])[0] if len(first) == 12 else None
    h.check(first[:10] == b"HOSHI     " and flown == prompt_distance,
            f"the prompt said {prompt_heard!r}; scr.dat's first place is {first.hex()} ({flown})")


# The switches as Orca reads them: in kana, where the captions ＢＧＭ,
# 無限モード and 背景効果 have letters or kanji the Japanese voice cannot say.
OPTION_ITEMS = ("ビージーエム", "むげん モード", "はいけい こうか")


def tick_heard(utterance):
    """Whether an utterance says its item is ticked: True, False, or None
    when it says neither."""
    if re.search(r"\bnot checked\b", utterance):
        return False
    if re.search(r"\bchecked\b", utterance):
        return True
    return None


def orca_options_case(run, bus, _reader):
    """The オプション menu by the keyboard with Orca: each item is read with
    its tick, ticked or not, and 無限モード, chosen, is read ticked the next
    time the menu opens."""
    orca, game = start_with_orca(run, bus, "orca-options")
    orca.wait_said(TITLE_WORDS, "the title, as the window takes the focus")
    keys = Keys(run, game)

    def item_heard(caption, after, what):
        """Waits for the utterance that reads the item, and gives its tick."""
        orca.wait_said(caption, what, after=after)
        utterance = next(u for u in orca.said()[after:] if caption in u)
        h.log(f"{what}: {utterance!r}")
        return tick_heard(utterance)

    def open_options(what):
        """Alt, then to オプション and down into it: its first item is read."""
        mark = orca.mark()
        keys.press("alt", "Right", delay_ms=150)
        orca.wait_said("オプション", f"{what}: オプション on the menu bar", after=mark)

    def down(caption, what):
        """Down onto the next item (the first, into a closed menu): its tick."""
        mark = orca.mark()
        # On the open drop-down: the key goes to it, not to the window.
        run.display.run("xdotool", "key", "Down")
        keys.last = time.monotonic()
        return item_heard(caption, mark, what)

    # At the start ＢＧＭ and 背景効果 are ticked, 無限モード is not.
    open_options("at the start")
    heard = [down(caption, f"{caption} at the start") for caption in OPTION_ITEMS]
    h.check(heard == [True, False, True], f"ticks read at the start {dict(zip(OPTION_ITEMS, heard))}, "
            "not ＢＧＭ and 背景効果 ticked, 無限モード not")
    # Back up to 無限モード and chosen with Return: the menu closes on the title.
    mark = orca.mark()
    run.display.run("xdotool", "key", "Up")
    item_heard("むげん モード", mark, "無限モード again")
    key_heard(run, orca, "Return", TITLE_WORDS, "the title, the focus back from the menu")
    h.expect_picture(run, game, "stt.bmp", label="infinite-mode")

    # Open again: 無限モード is read ticked now, the others as they were.
    keys.last = time.monotonic()
    open_options("after 無限モード was chosen")
    heard = [down(caption, f"{caption} after 無限モード was chosen") for caption in OPTION_ITEMS]
    h.check(heard == [True, True, True], f"ticks read after 無限モード was chosen {dict(zip(OPTION_ITEMS, heard))}, "
            "not all three ticked")
    # One Escape closes the drop-down, onto its caption on the bar; the
    # next, once that is heard, leaves the bar. Sent at once, the second
    # can come while the drop-down is still closing, and is lost.
    key_heard(run, orca, "Escape", "オプション", "the drop-down closed with Escape, back on the bar")
    key_heard(run, orca, "Escape", TITLE_WORDS, "the title, the menu closed with Escape")

    # The bar's own commands: 初期化スタート read in kana, ランキング chosen,
    # and its box read in words the Japanese voice can say.
    keys.last = time.monotonic()
    # Each key once the one before is heard to have moved the keyboard; Alt
    # again when nothing came of it (on a busy machine an Alt can be lost
    # on its way through the bus's registry, as menu_keys finds).
    for attempt in range(3):
        mark = orca.mark()
        keys.press("alt")
        try:
            orca.wait_said("メニュウ", "Alt: メニュウ on the menu bar", timeout=4, after=mark)
            break
        except h.Failure:
            h.check(attempt < 2, "three presses of Alt never reached the menu bar")
    for caption in ("オプション", RESTART_SPOKEN):
        key_heard(run, orca, "Right", caption, f"{caption} on the menu bar")
    key_heard(run, orca, "Right", "ランキング", "ランキング on the menu bar")
    key_heard(run, orca, "Return", RANKING_UNFILLED, "the ranking box")
    h.log(f"the ranking box: {next(u for u in orca.said()[mark:] if RANKING_UNFILLED in u)!r}")
    mark = orca.mark()
    run.display.key(game.other_windows()[0], "Return")
    h.wait_until(lambda: not game.other_windows(), 10, "the ranking box to close")
    orca.wait_said(TITLE_WORDS, "the title, the ranking box closed", after=mark)
    for words in (RESTART_SPOKEN, RANKING_UNFILLED):
        phonemes = subprocess.run(["espeak-ng", "-v", "ja", "-q", "-x", words], capture_output=True,
                                  text=True, check=True).stdout
        h.check("(en)" not in phonemes, f"the Japanese voice cannot say all of {words!r}: {phonemes!r}")
    h.log("espeak-ng's Japanese voice says the bar's command and the ranking box")
    game.close()
    h.check(game.wait_exit() == 0, "closing the game did not exit with 0")


def speaking_time_s(words):
    """How long espeak-ng's Japanese voice takes to say `words` at its own
    pace, as Orca has it say them."""
    wav = subprocess.run(["espeak-ng", "-v", "ja", "--stdout", words], capture_output=True, check=True).stdout
    # A 16-bit mono WAVE of 22050 Hz after its 44-byte header.
    rate = struct.unpack("<I", wav[24:28])[0]
    return (len(wav) - 44) / 2 / rate


def orca_death_keys_case(run, bus, _reader):
    """The space bar held down from the flight's start through the fall
    and on over the death: Orca stops speaking at each of its repeats, so
    the death's words are cut. Let go, they are said again and heard to
    their end with no stop, at the sink too; a press then turns the page
    to the title. A held key is the press that lands on the page whatever
    the machine's pace: presses timed into the page's first 0.6 s would
    turn it when they came late."""
    import by_ear
    import language
    import sound
    # The tune would sound beside the speech at the sink: a silent one
    # stands in for it. Orca speaks Japanese, as a Japanese player's does:
    # in English its voice would spell the kana out, letter by letter.
    orca, game = start_with_orca(run, bus, "orca-death-keys",
                                 prepare=lambda folder: by_ear.silent_tune(os.path.join(folder, "o.wav")),
                                 language={"LC_ALL": "ja_JP.UTF-8", "LOCPATH": language.private_locales(run)})
    orca.wait_said(TITLE_WORDS, "the title, as the window takes the focus")
    keys = SpaceBar(run, game)
    mark = orca.mark()
    for _ in range(3):
        keys.press()
    orca.wait_said(FLIGHT_START, "the flight's start", after=mark)
    monitor = sound.Recording(run, orca.server)
    start = len(orca.speech())
    # One beat as it goes down, then he sinks with the key held.
    run.display.run("xdotool", "keydown", "space")
    try:
        def cut():
            """Where the death's words were said, once a stop came after them."""
            spoken = orca.speech()[start:]
            said = [i for i, (what, words) in enumerate(spoken) if what == "say" and FALLEN in words]
            return said and any(what == "stop" for what, _ in spoken[said[0] + 1:])
        h.wait_until(cut, 60, "the death's words, cut by a repeat of the held space bar", interval=0.05)
    finally:
        held_to = len(orca.speech())
        run.display.run("xdotool", "keyup", "space")
        let_go = monitor.now()
    h.log("the death's words were cut by the held space bar; let go")

    def said_again():
        spoken = orca.speech()
        again = [i for i in range(held_to, len(spoken)) if spoken[i][0] == "say" and FALLEN in spoken[i][1]]
        return again[-1] if again else None
    again = h.wait_until(said_again, 10, "the death's words said again as the space bar is let go", interval=0.05)
    # Heard to the end: the speech at the sink goes on after the key is let
    # go until it falls silent by itself, for about as long as the words
    # take to say (the death's own sound is over within a second; the tone
    # sounds only in flight), and nothing stops Orca meanwhile.
    speaking = speaking_time_s(FALLEN)

    def fell_silent():
        now = monitor.now()
        last = sound.last_sound(monitor.samples(), let_go, now)
        return last if last is not None and now - last >= 1.0 else None
    heard_to = h.wait_until(fell_silent, 3 * speaking + 10, "the speech at the sink to end", interval=0.2)
    after = orca.speech()[again + 1:]
    h.check(("stop", None) not in after, f"Orca stopped speaking after saying the death again: {after!r}")
    h.check(heard_to - let_go >= 0.8 * speaking,
            f"after the key was let go the speech lasted only {heard_to - let_go:.1f} s; "
            f"the death's words take {speaking:.1f} s")
    h.log(f"the death's words said again and heard at the sink for {heard_to - let_go:.1f} s after the key "
          f"was let go ({speaking:.1f} s to say), not stopped; Orca said since: {after!r}")
    mark = orca.mark()
    keys.press()
    orca.wait_said(TITLE_WORDS, "the title after the death", after=mark)
    game.close()
    h.check(game.wait_exit() == 0, "closing the game did not exit with 0")


def game_words(utterance, texts):
    """The longest of the game's texts that one utterance holds, if any."""
    held = [t for t in texts if t in utterance]
    return max(held, key=len) if held else None


ORCA_CASES = ("orca", "orca-options", "orca-death-keys")


def scenario(run, args):
    user = None
    if args.case in ORCA_CASES + (None,) and os.geteuid() == 0:
        user = h.OwnUser(run.work, "orca")
    bus = Bus(run, user)
    reader = Reader() if args.case not in ORCA_CASES else None
    cases = [("reader", reader_case), ("keys", keys_case), ("held", held_case), ("menu-keys", menu_keys_case), ("prompt", prompt_case),
             ("orca", orca_case), ("orca-options", orca_options_case), ("orca-death-keys", orca_death_keys_case)]
    h.run_cases(args, cases, lambda _name, fn: fn(run, bus, reader))


if __name__ == "__main__":
    h.main(scenario, __doc__, own_mounts=lambda args: args.case in ORCA_CASES + (None,))
