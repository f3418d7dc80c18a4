#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the game with its pictures and tune, and
# starts it from its staged folder.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh play
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHW_BUILD_TESTS=OFF
cmake --build build/release
exec build/release/stage/hoshiwatari
