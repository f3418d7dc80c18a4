# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The sound cues switched from the menu, and the choice held by the next
run. No screen reader runs, so the cues start off. On the title the player
clicks 音の手がかり under オプション; the flight's tone is then heard at the
null sink's monitor. In flight, by the keyboard alone (Alt, the arrows,
Return), the player switches the cues off: the tone stops while the hero
still flies; on again: it sounds at once. The game is closed; the settings
file in the run's own configuration folder says "on". Started again, the
game tells the flight by sound with no choice made; started with
--no-sound-cues it does not, and the file keeps the choice."""

import os
import signal
import time

import by_ear
import harness as h

CUES_ITEM = 3      # ＢＧＭ, 無限モード, 背景効果, 音の手がかり, 音の手がかりの大きさ
NO_BUS = "unix:path=/nonexistent"


def settings_file(run):
    return os.path.join(run.work, "config", "hoshiwatari", "settings")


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


def scenario(run, args):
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


if __name__ == "__main__":
    h.main(scenario, __doc__)
