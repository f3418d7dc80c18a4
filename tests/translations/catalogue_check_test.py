# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The catalogues' check tells a translator what to do next: for a catalogue
just made (nothing translated), one that lacks a text of the code, one that
keeps a text the code no longer has, and a translation left marked
unfinished. The real English catalogue passes. Takes the check's own
arguments, then the English catalogue."""

import os
import re
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "catalogue_check.py")


def main():
    check_args, english = sys.argv[1:-1], sys.argv[-1]
    source = check_args[check_args.index("--source") + 1]
    build = check_args[check_args.index("--build") + 1]
    lupdate = check_args[check_args.index("--lupdate") + 1]
    options = [a.split("=", 1)[1] for a in check_args if a.startswith("--option=")]
    folders = check_args[check_args.index("--folders") + 1:]
    update = f"run cmake --build {os.path.relpath(build, source)} --target update_translations"
    with open(english, encoding="utf-8") as f:
        text = f.read()
    failures = []
    with tempfile.TemporaryDirectory(prefix="hw-check-test-") as work:
        fresh = os.path.join(work, "hoshiwatari_de.ts")
        subprocess.run([lupdate, *options, *[os.path.join(source, d) for d in folders], "-ts", fresh],
                       check=True, capture_output=True)
        count = open(fresh, encoding="utf-8").read().count("<source>")
        first = re.search(r"    <message>.*?</message>\n", text, re.S)
        lacking = text[:first.start()] + text[first.end():]
        extra = text.replace("<context>", "<context>\n    <name>Gone</name>\n    <message>\n"
                             "        <source>もうない言葉</source>\n"
                             "        <translation>A word gone</translation>\n    </message>\n</context>\n<context>", 1)
        unfinished = text.replace("<translation>Hoshiwatari</translation>",
                                  "<translation type=\"unfinished\">Hoshiwatari</translation>", 1)
        cases = [
            ("the English catalogue", english, None),
            ("a catalogue just made", fresh,
             f"{count} text(s) without a translation: translate the {count} texts marked unfinished in "),
            ("a text of the code missing", "lacking.ts",
             f"1 text(s) of the code are not in it: {update}, then translate the texts it marks unfinished in "),
            ("a text the code no longer has", "extra.ts",
             f"1 text(s) in it are no longer in the code: {update} to drop them"),
            ("a translation marked unfinished", "unfinished.ts",
             "1 translation(s) written but still marked unfinished: check them in "),
        ]
        for name, content in (("lacking.ts", lacking), ("extra.ts", extra), ("unfinished.ts", unfinished)):
            with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                f.write(content)
        for what, catalogue, advice in cases:
            path = catalogue if os.path.isabs(catalogue) else os.path.join(work, catalogue)
            done = subprocess.run([sys.executable, CHECK, *check_args, "--", path], capture_output=True, text=True)
            said = done.stdout + done.stderr
            if advice is None:
                if done.returncode != 0:
                    failures.append(f"{what}: the check failed: {said}")
            elif done.returncode != 1 or f"FAIL: {os.path.relpath(path, source)}: {advice}" not in said:
                failures.append(f"{what}: status {done.returncode}, no advice {advice!r} in: {said}")
    for f in failures:
        print(f"FAIL: {f}")
    print("FAIL" if failures else "PASS")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
