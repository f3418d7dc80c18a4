#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The include map's check: it finds each kind of fault in a small tree made
for it, passes a tree without one, and passes the game's own tree."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(ROOT, "tools", "include_graph.py")


def run(root):
    done = subprocess.run([sys.executable, SCRIPT, "--check", "--root", root],
                          capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout


def tree(files):
    folder = tempfile.TemporaryDirectory()
    for path, includes in files.items():
        full = os.path.join(folder.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("".join(f'#include "{i}"\n' for i in includes))
    return folder


# Each tree and the words its check must print (None: it must pass).
CASES = [
    ("clean", {
        "platform/window/canvas.h": ["platform/session/timers.h"],
        "platform/window/canvas.cpp": ["platform/window/canvas.h", "platform/window/controls.h"],
        "platform/window/controls.h": [],
        "platform/session/timers.h": [],
        "app/fom.h": ["platform/window/canvas.h"],
        "media/bgm.cpp": ["app/fom.h"],
        "app/fom.cpp": ["app/fom.h", "media/sound_cues.h"],
        "media/sound_cues.h": [],
    }, None),
    ("two pieces", {
        "platform/window/canvas.cpp": ["platform/window/controls.h"],
        "platform/window/controls.cpp": ["platform/window/canvas.h"],
        "platform/window/canvas.h": [], "platform/window/controls.h": [],
    }, "include cycle between pieces: platform/window/canvas -> platform/window/controls -> platform/window/canvas"),
    ("three pieces, the game's", {
        "app/fom.h": ["media/sound_cues.h"],
        "media/sound_cues.cpp": ["play/goal.h"],
        "media/sound_cues.h": [],
        "play/goal.h": ["app/fom.h"],
    }, "include cycle between pieces:"),
    ("two rooms", {
        "platform/window/canvas.cpp": ["platform/session/timers.h"],
        "platform/session/timers.cpp": ["platform/window/picture.h"],
        "platform/window/picture.h": [], "platform/session/timers.h": [],
    }, "include cycle between rooms: platform/session -> platform/window -> platform/session"),
    ("the platform on the game", {
        "platform/files/record_file.cpp": ["ranking/score_record.h"],
        "ranking/score_record.h": [],
    }, "the platform includes the game: platform/files -> ranking"),
    ("a bare name is its own folder's", {
        "platform/sound/a.cpp": ["b.h"],
        "platform/sound/b.cpp": ["a.h"],
        "platform/sound/a.h": [], "platform/sound/b.h": [],
    }, "include cycle between pieces: platform/sound/a -> platform/sound/b -> platform/sound/a"),
]


class IncludeGraph(unittest.TestCase):
    def test_each_kind_of_fault_is_found_and_named(self):
        for name, files, expected in CASES:
            with self.subTest(name), tree(files) as root:
                status, out = run(root)
                if expected is None:
                    self.assertEqual(status, 0, out)
                    self.assertIn("no include cycle", out)
                else:
                    self.assertEqual(status, 1, out)
                    self.assertIn(expected, out)

    def test_the_game_has_none(self):
        status, out = run(ROOT)
        self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()
