# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The sound cues switched from the menu, and the choice held by the next
run.
  menu  No screen reader runs, so the cues start off. On the title the player
clicks 音の手がかり under オプション; the flight's tone is then heard at the
null sink's monitor. In flight, by the keyboard alone (Alt, the arrows,
Return), the player switches the cues off: the tone stops while the hero
still flies; on again: it sounds at once. The game is closed; the settings
file in the run's own configuration folder says "on". Started again, the
game tells the flight by sound with no choice made; started with
--no-sound-cues it does not, and the file keeps the choice.
  orca  With Orca, by the keyboard: 音の手がかり is read as a check box,
        checked while the screen reader runs, not checked once chosen; the
        loudness's steps are read as radio buttons, 大 selected until 中 is
        chosen; the file keeps both."""

import os
import re
import signal
import time

import by_ear
import harness as h

CUES_ITEM = 3      # ＢＧＭ, 無限モード, 背景効果, 音の手がかり, 音の手がかりの大きさ
NO_BUS = "unix:path=/nonexistent"


def settings_file(run, user=None):
    """The game's settings file: in the run's config folder, or in that of
    the user the game ran as."""
    config = os.path.join(user.home, "config") if user else os.path.join(run.work, "config")
    return os.path.join(config, "hoshiwatari", "settings")


def flight_with_tone(run, game, player, what):
    """Clicks into the flight; the tone is heard at the flight's height."""
    h.start_flight(run, game)
    h.check(by_ear.tone_for(player, 3), f"no tone in the flight {what}")
    height = player.until(f"at the flight's start {what}", 2, lambda *_: len(player.heard) >= 3)
    h.check(35 <= height <= 57, f"the tone says {height:.1f} at the flight's start {what}")
    h.log(f"the tone at {height:.1f} {what}")


def cues_switch_by_keys(run, game):
    """Alt, Right to オプション, Down into it (ＢＧＭ), Up twice past the
    loudness's drop-down (the menu wraps) to 音の手がかり, Return."""
    run.display.run("xdotool", "windowactivate", "--sync", str(game.wid), check=False)
    run.display.run("xdotool", "key", "--clearmodifiers", "--delay", "150",
                    "alt", "Right", "Down", "Up", "Up", "Return")


def menu_case(run):
    server = None
    try:
        server, ear, game = by_ear.start_listening(run, "cue-switch", bus=None)
        folder = game.folder
        env = {"PULSE_SERVER": server.env["PULSE_SERVER"], "DBUS_SESSION_BUS_ADDRESS": NO_BUS}
        player = by_ear.Player(run, ear)
        game.wait_window()
        game.find_canvas()
        h.check(not os.path.exists(settings_file(run)), "a settings file before any choice")

        # On, by a click on the title: the next flight is heard.
        items = game.menu_items(game.open_menu(h.OPTIONS_MENU))
        h.check(len(items) == 5, f"the オプション drop-down shows {len(items)} items, not 5")
        run.display.click(*items[CUES_ITEM])
        h.expect_picture(run, game, "stt.bmp", label="cues-chosen")
        flight_with_tone(run, game, player, "after 音の手がかり was clicked")

        # Off by the keyboard in flight: the tone stops, the hero still flies.
        cues_switch_by_keys(run, game)
        h.wait_until(lambda: player.listen()[0] is None and player.height is None, 3,
                     "the tone to stop with the cues switched off")
        h.check(not by_ear.tone_for(player, 1.5), "the tone sounded again with the cues off")
        h.expect_flight(run, game)
        h.log("the tone stopped with the cues switched off by the keyboard")
        # On again: at once, and lower, for he has sunk meanwhile.
        cues_switch_by_keys(run, game)
        h.check(by_ear.tone_for(player, 2), "no tone with the cues switched on again")
        h.expect_flight(run, game)
        h.log(f"the tone again at {player.height:.1f}")

        game.close()
        h.check(game.wait_exit() == 0, "closing the game did not exit with 0")
        with open(settings_file(run), encoding="utf-8") as f:
            kept = f.read()
        h.log(f"kept: {kept!r}")
        h.check("switch=on" in kept.split(), f"the settings file does not keep the cues on: {kept!r}")

        # The next run: heard with no choice made.
        game = h.Game(run, folder, env)
        game.wait_window()
        game.find_canvas()
        flight_with_tone(run, game, player, "of the next run")
        game.send(signal.SIGTERM)
        h.check(game.wait_exit() == 0, "the game did not end with 0 after SIGTERM")

        # --no-sound-cues: silent for that run, and the file keeps the choice.
        game = h.Game(run, folder, env, args=["--no-sound-cues"])
        game.wait_window()
        game.find_canvas()
        h.start_flight(run, game)
        h.check(not by_ear.tone_for(player, 2.0), "a tone with --no-sound-cues")
        game.send(signal.SIGTERM)
        h.check(game.wait_exit() == 0, "the game did not end with 0 after SIGTERM")
        with open(settings_file(run), encoding="utf-8") as f:
            after = f.read()
        h.check(after == kept, f"--no-sound-cues changed the settings file: {after!r}")
        ear.close()
    finally:
        if server:
            server.stop()


def radio_heard(utterance):
    """Whether an utterance says its step is the one chosen: True, False,
    or None when it says neither."""
    if re.search(r"\bnot (checked|selected)\b", utterance):
        return False
    if re.search(r"\b(checked|selected)\b", utterance):
        return True
    return None


def orca_case(run):
    import accessibility as a11y
    # Orca runs once per user: as a user of this run's own, with its
    # session, its speech and the game (root only; skipped otherwise).
    if os.geteuid() != 0:
        raise h.Skip("Orca as a user of the run's own needs root")
    user = h.OwnUser(run.work, "orca")
    bus = a11y.Bus(run, user)
    orca, game = a11y.start_with_orca(run, bus, "cue-switch-orca")
    orca.wait_said(a11y.TITLE_WORDS, "the title, as the window takes the focus")
    keys = a11y.Keys(run, game)

    def heard(key, caption, what, then=None):
        """A key on the open menu, and the utterance that reads the item
        `caption` (not one whose caption only begins with it); with `then`,
        up to the later utterance that holds it too (Orca says a radio
        button's name, then its state and role in a voice of their own)."""
        mark = orca.mark()
        # On the open drop-down: the key goes to it, not to the window.
        run.display.run("xdotool", "key", key)
        keys.last = time.monotonic()
        pattern = re.compile(re.escape(caption) + r"(?!の おおきさ)")

        def found():
            said = orca.said()[mark:]
            at = next((i for i, u in enumerate(said) if pattern.search(u)), None)
            if at is None or then is None:
                return None if at is None else said[at]
            end = next((i for i in range(at, len(said)) if then in said[i]), None)
            return None if end is None else " ".join(said[at:end + 1])
        try:
            utterance = h.wait_until(found, 20, what, interval=0.05)
        except h.Failure:
            raise h.Failure(f"{what}: Orca never read {caption!r}; its last words: {orca.said()[-8:]!r}")
        h.log(f"{what}: {utterance!r}")
        return utterance

    def to_cues(what):
        """Alt, Right to オプション, Down into it, Up twice (the menu wraps)."""
        mark = orca.mark()
        keys.press("alt", "Right", delay_ms=150)
        orca.wait_said("オプション", f"{what}: オプション on the menu bar", after=mark)
        heard("Down", "ビージーエム", f"{what}: ＢＧＭ")
        heard("Up", "おとの てがかりの おおきさ", f"{what}: the loudness's item")
        return heard("Up", "おとの てがかり", f"{what}: 音の手がかり")

    def choose(what):
        mark = orca.mark()
        run.display.run("xdotool", "key", "Return")
        orca.wait_said(a11y.TITLE_WORDS, f"{what}: the title, the focus back from the menu", after=mark)

    # A screen reader runs: the cues play, the switch is checked.
    said = to_cues("at the start")
    h.check("check box" in said and a11y.tick_heard(said) is True,
            f"音の手がかり is not read as a checked check box beside a screen reader: {said!r}")
    choose("音の手がかり chosen")
    said = to_cues("after 音の手がかり was chosen")
    h.check("check box" in said and a11y.tick_heard(said) is False,
            f"音の手がかり is not read as a check box not checked once chosen: {said!r}")

    # Its loudness: a menu of its own, its steps radio buttons, 大 the one chosen.
    said = heard("Down", "おとの てがかりの おおきさ", "the loudness's item again")
    h.check("menu" in said, f"the loudness's item is not read as a menu: {said!r}")
    steps = [heard("Right", "ちいさい", "小 as the loudness's drop-down opens", then="radio"),
             heard("Down", "ふつう", "中", then="radio"), heard("Down", "おおきい", "大", then="radio")]
    h.check(all("radio" in u for u in steps), f"the loudness's steps are not read as radio buttons: {steps!r}")
    h.check([radio_heard(u) for u in steps] == [False, False, True],
            f"the steps are not read with 大 alone chosen: {steps!r}")
    heard("Up", "ふつう", "中 again")
    choose("中 chosen")
    said = to_cues("after 中 was chosen")
    heard("Down", "おとの てがかりの おおきさ", "the loudness's item after 中 was chosen")
    steps = [heard("Right", "ちいさい", "小 after 中 was chosen", then="radio"),
             heard("Down", "ふつう", "中 after 中 was chosen", then="radio")]
    h.check([radio_heard(u) for u in steps] == [False, True], f"中 is not read chosen once chosen: {steps!r}")
    # Escape, one at a time, until the menus are closed and Orca reads the
    # title: each closes one level (the steps, オプション, the bar), but a
    # key sent while the one before is still on its way to the menu (with a
    # screen reader, keys pass by it first) can land on the level it closed.
    mark = orca.mark()
    for _ in range(5):
        run.display.run("xdotool", "key", "Escape")
        keys.last = time.monotonic()
        try:
            h.wait_until(lambda: orca.said_since(mark, a11y.TITLE_WORDS), 2, "the title", interval=0.05)
            break
        except h.Failure:
            continue
    orca.wait_said(a11y.TITLE_WORDS, "the title, the menu closed with Escape", after=mark)
    game.close()
    h.check(game.wait_exit() == 0, "closing the game did not exit with 0")
    with open(settings_file(run, user), encoding="utf-8") as f:
        kept = f.read().split()
    h.check("switch=off" in kept and "volume=medium" in kept, f"the settings file keeps {kept!r}")


def scenario(run, args):
    h.run_cases(args, [("menu", menu_case), ("orca", orca_case)], lambda _name, fn: fn(run))


if __name__ == "__main__":
    h.main(scenario, __doc__, own_mounts=lambda args: args.case == "orca")
