#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""Reads the game's own #include "…" lines and tells how its pieces lean on
each other.

A piece is a header with its source file (canvas.h and canvas.cpp are one
piece); a folder is the folder a piece lives in (platform/window, app, …).

    tools/include_graph.py            the folders and how often each includes each
    tools/include_graph.py --check    exit 1 on a cycle between pieces, on
                                      a cycle between the platform's rooms,
                                      or on a platform file that includes
                                      the game's own, each named

The game's folders (app/, play/, …) all hold handlers of the one window
class, so they include app/fom.h and it may include theirs: between them
only the pieces must not form a cycle. The platform stands below all of
them and knows nothing of the game.

The product is everything outside tests/, bench/, fuzz/, tools/ and build
folders; the check is run by a unit test, so a cycle fails the suite.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIP = {"tests", "bench", "fuzz", "tools", "debian", "translations", ".git"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCES = (".h", ".cpp")


def product_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        top = rel.split(os.sep)[0]
        if top in SKIP or top.startswith("build"):
            dirnames[:] = []
            continue
        for name in sorted(filenames):
            if name.endswith(SOURCES):
                yield os.path.normpath(os.path.join(rel, name))


def piece_of(path):
    return os.path.splitext(path)[0]


def folder_of(path):
    folder = os.path.dirname(path)
    return folder if folder else "."


def graph(root):
    """The pieces each piece includes (itself left out), from the files as
    they are on disk; an include that names no file of the product (Qt's,
    a generated header) is passed over."""
    files = set(product_files(root))
    edges = defaultdict(set)
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for target in INCLUDE.findall(text):
            # Includes are written from the top of the tree; a bare name is
            # the folder's own file.
            candidates = [os.path.normpath(target),
                          os.path.normpath(os.path.join(os.path.dirname(path), target))]
            found = next((c for c in candidates if c in files), None)
            if found and piece_of(found) != piece_of(path):
                edges[piece_of(path)].add(piece_of(found))
        edges.setdefault(piece_of(path), set())
    return edges


def find_cycle(edges):
    """One cycle of the graph as a list of nodes (first == last), or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def folder_edges(edges):
    counts = defaultdict(int)
    for src, targets in edges.items():
        for dst in targets:
            a, b = folder_of(src), folder_of(dst)
            if a != b:
                counts[(a, b)] += 1
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--root", default=ROOT)
    args = parser.parse_args()
    edges = graph(args.root)
    counts = folder_edges(edges)
    if not args.check:
        for (a, b), n in sorted(counts.items()):
            print(f"{a:>20} -> {b:<20} {n}")
        return 0
    status = 0
    cycle = find_cycle(edges)
    if cycle:
        print("include cycle between pieces: " + " -> ".join(cycle))
        status = 1
    rooms = defaultdict(set)
    for a, b in counts:
        if a.startswith("platform/") and b.startswith("platform/"):
            rooms[a].add(b)
        elif a.startswith("platform/") and not b.startswith("platform"):
            print(f"the platform includes the game: {a} -> {b}")
            status = 1
    cycle = find_cycle(rooms)
    if cycle:
        print("include cycle between rooms: " + " -> ".join(cycle))
        status = 1
    if status == 0:
        print(f"no include cycle among {len(edges)} pieces in {len({folder_of(p) for p in edges})} folders")
    return status


if __name__ == "__main__":
    sys.exit(main())
