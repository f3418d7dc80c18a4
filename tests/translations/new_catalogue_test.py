# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""A new language added as a translator adds it: its name put into
HW_CATALOGUES, the build configured, ten texts translated in the new .ts,
then two plain builds of the catalogues. The ten translations are still
there after both (a build rule that ran lupdate over the catalogue without
the sources once wiped them), and the compiled catalogue is beside the
program. Runs on a copy of the source tree, in a folder of its own."""

import os
import re
import shutil
import subprocess
import sys
import tempfile


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def run(*args, cwd=None):
    done = subprocess.run(list(args), cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        fail(f"{' '.join(args)} ended with {done.returncode}: {(done.stdout + done.stderr)[-2000:]}")
    return done.stdout + done.stderr


def main():
    source, cmake = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="hw-new-catalogue-") as work:
        tree = os.path.join(work, "src")
        shutil.copytree(source, tree, symlinks=True,
                        ignore=lambda folder, names: [n for n in names if folder == source and n in ("build", ".git")])
        listing = os.path.join(tree, "translations", "CMakeLists.txt")
        with open(listing, encoding="utf-8") as f:
            text = f.read()
        if "set(HW_CATALOGUES hoshiwatari_en.ts)" not in text:
            fail("translations/CMakeLists.txt does not list the catalogues as this test expects")
        with open(listing, "w", encoding="utf-8") as f:
            f.write(text.replace("set(HW_CATALOGUES hoshiwatari_en.ts)",
                                 "set(HW_CATALOGUES hoshiwatari_en.ts hoshiwatari_de.ts)"))
        build = os.path.join(work, "build")
        run(cmake, "-S", tree, "-B", build, "-G", "Ninja", "-DHW_BUILD_TESTS=OFF", "-DHW_BUILD_BENCH=OFF")
        catalogue = os.path.join(tree, "translations", "hoshiwatari_de.ts")
        problems = []
        if not os.path.exists(catalogue):
            # Made then as Qt's own warning says, to go on to the builds.
            problems.append("configuring did not make translations/hoshiwatari_de.ts")
            run(cmake, "--build", build, "--target", "update_translations")
        with open(catalogue, encoding="utf-8") as f:
            text = f.read()
        texts = text.count("<source>")
        if texts < 50 or text.count('type="unfinished"') != texts:
            fail(f"the new catalogue holds {texts} texts, not every text of the game unfinished")
        count = 0

        def translate(match):
            nonlocal count
            if count == 10:
                return match.group(0)
            count += 1
            return f"<translation>Deutsch {count}</translation>"
        with open(catalogue, "w", encoding="utf-8") as f:
            f.write(re.sub(r'<translation type="unfinished"></translation>', translate, text))
        for n in (1, 2):
            run(cmake, "--build", build, "--target", "hoshiwatari_lrelease")
            with open(catalogue, encoding="utf-8") as f:
                now = f.read()
            kept = len(re.findall(r"<translation>Deutsch \d+</translation>", now))
            vanished = now.count('type="vanished"')
            if kept != 10 or vanished:
                problems.append(f"after build {n}: {kept} of the 10 translations kept, {vanished} texts marked vanished")
        qm = os.path.join(build, "stage", "hoshiwatari_de.qm")
        if not os.path.exists(qm):
            problems.append(f"no compiled catalogue at {qm}")
        if problems:
            fail("; ".join(problems))
    print("PASS: 10 translations kept through two builds")


if __name__ == "__main__":
    main()
