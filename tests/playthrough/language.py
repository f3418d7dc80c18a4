# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The game in the player's language, as a screen reader reads it (the
accessibility bus of accessibility.py): the window's title, the menu bar,
the title picture, both story pages with their pictures, a death, the
ranking box and the how-to-play box.

  en  LANG=en_US.UTF-8: every one of them in English
  c   LANG=C.UTF-8: the game's own Japanese
  ja  LANG=ja_JP.UTF-8: the game's own Japanese

The locales are built into the work folder (localedef, LOCPATH) as a
player's system has them, whatever this machine has generated: without
them Xlib cannot write the window's title for the window manager.
"""

import os
import struct
import subprocess

import accessibility as a
import harness as h

TABLE = (b"HOSHI" + b" " * 5 + struct.pack("<h", 17)) + (bytes(10) + struct.pack("<h", 0)) * 4

JAPANESE = {
    "title": "ホシワタリ",
    # As a screen reader is given them: in kana where the screen shows kanji.
    "menus": ["メニュウ", "オプション", "しょきか スタート", "ランキング"],
    "stt.bmp": a.PICTURE_WORDS["stt.bmp"],
    "open0.bmp": a.PICTURE_WORDS["open0.bmp"],
    "open1.bmp": a.PICTURE_WORDS["open1.bmp"],
    "open0": "\nあるところに\nとおいい　よるのほしぞらに\nあこがれをもった　せいねんが　いました。",
    "open1": "\nそこで\nせいねんは　ろうではねをつくり　\nうちゅうへと　とびだったのです。",
    "hero": "ミルテオ",
    "fallen": a.FALLEN,
    "ranking": a.RANKING_SPOKEN,
    # Read in kana, as the Japanese voice can say it.
    "help": "マウスクリックで　ミルテオが　はばたきます。\n"
            "とびすぎると　はねが　とけて\n"
            "ミルテオの　ひこう　ダウンりつが　あがります。\n"
            "さがりすぎると　しにます。\n"
            "オプションの　むげん　メニュウで\n"
            "どこまでも　とんでいくことが　できます。\n"
            "（コンピューターの　げんかいまで）",
}

ENGLISH = {
    "title": "Hoshiwatari",
    "menus": ["Menu", "Options", "Restart", "Ranking"],
    "stt.bmp": "The title, “Hoshiwatari”. A young man with wings flies off from a hill of his home at night "
               "to a faraway star",
    "open0.bmp": "A small young man stands on a hill at night and reaches out to a star shining in the sky",
    "open1.bmp": "The young man with wings of wax leaves his home town and its lights behind and climbs into "
                 "space toward the star",
    "open0": "\nOnce upon a time\nthere was a young man\nwho dreamed of the far night sky.",
    "open1": "\nSo\nthe young man made wings of wax\nand flew away into space.",
    "hero": "Miruteo",
    "fallen": "His dream never came true.\nThe soul of the young man\nwill wander space forever.",
    "ranking": "0 ... HOSHI (17)" + "".join(f"\n{i} ... no name (0)" for i in range(1, 5)),
    "help": "Click the mouse and Miruteo beats his wings.\n"
            "If he flies too high, his wings melt\n"
            "and Miruteo falls faster.\n"
            "If he sinks too low, he dies.\n"
            "With Endless Mode in the Options\n"
            "he can fly on and on.\n"
            "(As far as the computer can go)",
}

CASES = [
    ("en", {"LANG": "en_US.UTF-8"}, ENGLISH),
    ("c", {"LANG": "C.UTF-8"}, JAPANESE),
    ("ja", {"LANG": "ja_JP.UTF-8"}, JAPANESE),
]

HOW_TO_PLAY = 0   # the first item under the menu bar's first caption


def private_locales(run):
    folder = os.path.join(run.work, "locales")
    os.makedirs(folder)
    for name in ("en_US", "ja_JP"):
        built = os.path.join(folder, f"{name}.UTF-8")
        subprocess.run(["localedef", "-i", name, "-f", "UTF-8", built], capture_output=True)
        h.check(os.path.isfile(os.path.join(built, "LC_CTYPE")),
                f"localedef could not build {name}.UTF-8 (Debian's locales package)")
    return folder


def menu_names(reader):
    """The captions of the game window's menu bar, left to right."""
    app = reader.app()
    frames = [c for c in app if c is not None and c.getRoleName() == "frame" and c.name == reader.title] if app else []
    if not frames:
        return None
    bars = reader.find(frames[0], lambda n: n.getRoleName() == "menu bar")
    return [c.name for c in bars[0] if c is not None] if bars else None


def box_titled(reader, title):
    app = reader.app()
    boxes = [c for c in app if c is not None and c.getRoleName() in ("dialog", "alert") and c.name == title] if app else []
    return boxes[0] if boxes else None


def language_case(run, bus, name, env, words):
    reader = a.Reader(words["title"])
    folder = run.copy_stage(name)
    with open(f"{folder}/{h.SCORE_FILE}", "wb") as f:
        f.write(TABLE)
    game = run.start(folder, {**env, "DBUS_SESSION_BUS_ADDRESS": bus.address, "QT_ACCESSIBILITY": None,
                              "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None, "AT_SPI_BUS_ADDRESS": None},
                     title=words["title"])
    reader.pid = game.proc.pid
    game.find_canvas()
    h.wait_until(lambda: reader.graphics() == [words["stt.bmp"]], 20,
                 f"the window titled {words['title']!r} with the title picture described", interval=0.1)
    h.wait_until(lambda: menu_names(reader) == words["menus"], 10, f"the menu bar {words['menus']}",
                 interval=0.1)
    h.log(f"{name}: window {words['title']!r}, menu bar {menu_names(reader)!r}")

    for page, (picture, point) in enumerate((("open0", 0.5), ("open1", 0.6))):
        game.click_canvas(0.5, point)
        h.expect_picture(run, game, f"{picture}.bmp")
        reader.wait_label(words[picture], f"story page {page + 1}")
        a.wait_graphics(reader, [words[f"{picture}.bmp"]], f"story page {page + 1}")

    game.click_canvas(0.5, 0.7)
    h.expect_flight(run, game)
    a.wait_graphics(reader, [words["hero"]], "the flight")
    # Left alone he falls to the bottom.
    reader.wait_label(words["fallen"], "the death", timeout=40)
    game.click_canvas(0.5, 0.5)
    h.expect_picture(run, game, "stt.bmp", label="title-again")

    box = a.ranking_box(run, game, reader)
    ranking = a.box_words(reader, box)
    h.check(words["ranking"] in ranking, f"the ranking box reads {ranking!r}, not {words['ranking']!r}")
    h.log(f"{name}: the ranking box {box.name!r} reads {words['ranking']!r}")
    run.display.key(game.other_windows()[0], "Return")
    h.wait_until(lambda: not game.other_windows(), 10, "the ranking box to close")

    popup = game.open_menu(0)
    run.display.click(*game.menu_items(popup)[HOW_TO_PLAY])
    box = h.wait_until(lambda: box_titled(reader, words["title"]), 10, "the how-to-play box", interval=0.05)
    helped = a.box_words(reader, box)
    h.check(words["help"] in helped, f"the how-to-play box reads {helped!r}, not {words['help']!r}")
    h.log(f"{name}: the how-to-play box {box.name!r} reads {words['help']!r}")
    run.display.key(game.other_windows()[0], "Return")
    h.wait_until(lambda: not game.other_windows(), 10, "the how-to-play box to close")
    game.close()
    h.check(game.wait_exit() == 0, "closing the game did not exit with 0")


def scenario(run, args):
    bus = a.Bus(run)
    locales = {"LOCPATH": private_locales(run)}
    h.run_cases(args, CASES, lambda name, env, words: language_case(run, bus, name, {**env, **locales}, words))


if __name__ == "__main__":
    h.main(scenario, __doc__)
