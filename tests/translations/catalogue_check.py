# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""Every catalogue is up to the texts in the code and finished: lupdate, run
over the sources into a copy of it, finds no text that the catalogue lacks
and none that the code no longer has; lrelease leaves nothing unfinished or
untranslated; and each translation fills the same %1, %2... as its
Japanese."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def fail(problems):
    for p in problems:
        print(f"FAIL: {p}")
    sys.exit(1)


def text_of(element):
    """An element's text as lrelease reads it: <byte value="xd"/> is a CR."""
    if element is None:
        return ""
    parts = [element.text or ""]
    for child in element:
        if child.tag == "byte":
            value = child.get("value")
            parts.append(chr(int(value[1:], 16) if value.startswith("x") else int(value)))
        parts.append(child.tail or "")
    return "".join(parts)


def placeholders(text):
    return sorted(set(re.findall(r"%(\d+)", text)))


def check(args, catalogue):
    problems = []
    name = os.path.basename(catalogue)
    # Named as a translator finds them from the top of the source tree.
    shown = os.path.relpath(catalogue, args.source)
    update = f"cmake --build {os.path.relpath(args.build, args.source)} --target update_translations"
    with tempfile.TemporaryDirectory(prefix="hw-catalogue-") as work:
        copy = os.path.join(work, name)
        shutil.copyfile(catalogue, copy)
        sources = [os.path.join(args.source, f) for f in args.folders]
        updated = subprocess.run([args.lupdate, *args.option, *sources, "-ts", copy],
                                 capture_output=True, text=True)
        said = updated.stdout + updated.stderr
        found = re.search(r"Found (\d+) source text\(s\) \((\d+) new and (\d+) already existing\)", said)
        if updated.returncode != 0 or not found:
            return [f"{shown}: lupdate did not run ({updated.returncode}): {said.strip()}"]
        if int(found.group(2)) != 0:
            problems.append(f"{shown}: {found.group(2)} text(s) of the code are not in it: run {update}, "
                            f"then translate the texts it marks unfinished in {shown}")
        removed = re.search(r"Removed (\d+) obsolete entries", said)
        if removed:
            problems.append(f"{shown}: {removed.group(1)} text(s) in it are no longer in the code: "
                            f"run {update} to drop them")

        released = subprocess.run([args.lrelease, copy, "-qm", os.path.join(work, "check.qm")],
                                  capture_output=True, text=True)
        said = released.stdout + released.stderr
        generated = re.search(r"Generated (\d+) translation\(s\) \((\d+) finished and (\d+) unfinished\)", said)
        if released.returncode != 0 or not generated:
            return problems + [f"{shown}: lrelease did not run ({released.returncode}): {said.strip()}"]
        untranslated = re.search(r"Ignored (\d+) untranslated source text\(s\)", said)
        untranslated = int(untranslated.group(1)) if untranslated else 0
        # lrelease counts as unfinished only the texts translated but not
        # yet marked finished; a text with no translation at all is marked
        # unfinished in the catalogue too, and counted apart.
        if untranslated:
            problems.append(f"{shown}: {untranslated} text(s) without a translation: translate the "
                            f"{untranslated} texts marked unfinished in {shown} (Qt Linguist, or by hand: "
                            f"write the <translation> and remove its type=\"unfinished\")")
        if int(generated.group(3)) != 0:
            problems.append(f"{shown}: {generated.group(3)} translation(s) written but still marked unfinished: "
                            f"check them in {shown} and mark them finished (remove type=\"unfinished\")")
        print(f"{shown}: {found.group(1)} texts: {generated.group(2)} translated, {generated.group(3)} translated "
              f"but marked unfinished, {untranslated} without a translation")

    for context in ET.parse(catalogue).getroot().iter("context"):
        for message in context.iter("message"):
            source = text_of(message.find("source"))
            translation = text_of(message.find("translation"))
            if translation and placeholders(source) != placeholders(translation):
                problems.append(f"{shown}: {context.findtext('name')}: {source!r} fills {placeholders(source)}, "
                                f"its translation {translation!r} fills {placeholders(translation)}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--lrelease", required=True)
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--build", default="BUILD", help="the build folder, as the advice names it")
    parser.add_argument("--folders", nargs="+", required=True, help="what lupdate reads, below the source tree")
    parser.add_argument("--option", action="append", default=[], help="one of lupdate's options, as the build gives them")
    parser.add_argument("catalogues", nargs="+")
    args = parser.parse_args()
    problems = []
    for catalogue in args.catalogues:
        problems += check(args, catalogue)
    if problems:
        fail(problems)
    print("PASS")


if __name__ == "__main__":
    main()
