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
    with tempfile.TemporaryDirectory(prefix="hw-catalogue-") as work:
        copy = os.path.join(work, name)
        shutil.copyfile(catalogue, copy)
        sources = [os.path.join(args.source, f) for f in args.folders]
        updated = subprocess.run([args.lupdate, *args.option, *sources, "-ts", copy],
                                 capture_output=True, text=True)
        said = updated.stdout + updated.stderr
        found = re.search(r"Found (\d+) source text\(s\) \((\d+) new and (\d+) already existing\)", said)
        if updated.returncode != 0 or not found:
            return [f"{name}: lupdate did not run ({updated.returncode}): {said.strip()}"]
        if int(found.group(2)) != 0:
            problems.append(f"{name}: {found.group(2)} text(s) in the code are not in the catalogue "
                            f"(cmake --build BUILD --target update_translations, then translate them)")
        removed = re.search(r"Removed (\d+) obsolete entries", said)
        if removed:
            problems.append(f"{name}: {removed.group(1)} text(s) in the catalogue are no longer in the code")

        released = subprocess.run([args.lrelease, copy, "-qm", os.path.join(work, "check.qm")],
                                  capture_output=True, text=True)
        said = released.stdout + released.stderr
        generated = re.search(r"Generated (\d+) translation\(s\) \((\d+) finished and (\d+) unfinished\)", said)
        if released.returncode != 0 or not generated:
            return problems + [f"{name}: lrelease did not run ({released.returncode}): {said.strip()}"]
        if int(generated.group(3)) != 0:
            problems.append(f"{name}: {generated.group(3)} translation(s) unfinished")
        untranslated = re.search(r"Ignored (\d+) untranslated source text\(s\)", said)
        if untranslated:
            problems.append(f"{name}: {untranslated.group(1)} text(s) without a translation")
        print(f"{name}: {found.group(1)} texts, {generated.group(2)} finished, {generated.group(3)} unfinished")

    for context in ET.parse(catalogue).getroot().iter("context"):
        for message in context.iter("message"):
            source = text_of(message.find("source"))
            translation = text_of(message.find("translation"))
            if translation and placeholders(source) != placeholders(translation):
                problems.append(f"{name}: {context.findtext('name')}: {source!r} fills {placeholders(source)}, "
                                f"its translation {translation!r} fills {placeholders(translation)}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--lrelease", required=True)
    parser.add_argument("--source", required=True, help="the source tree")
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
