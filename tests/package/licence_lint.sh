#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# Every file of the game names its copyright holder and licence (REUSE).
# In a git checkout reuse lints what git knows of; in a copy without git it
# would read the build folders too, so it lints a copy without them.
#   licence_lint.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
if command -v git >/dev/null && git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  exec reuse --root "$source_dir" lint
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -C "$source_dir" --exclude=./build --exclude=./.git --exclude=__pycache__ -cf - . | tar -xf - -C "$work"
reuse --root "$work" lint
