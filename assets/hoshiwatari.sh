#!/bin/sh
# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# Starts the game from its own folder, where its pictures and tune lie.
here=$(dirname "$(readlink -f "$0")")
exec "$here/@HW_LAUNCHER_TO_PROGRAM@/hoshiwatari" "$@"
