// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Where the ranking is kept. A portable copy of the game (its folder
// anywhere a player can write) keeps scr.dat beside the program. An
// installed copy lives in a folder that belongs to root, so each user keeps
// a table of their own in their data folder instead. The install puts a
// marker file beside the program; a portable copy has none.

#include <QString>

namespace platform {

// The name of the marker file the install writes beside the program.
inline const QString kInstalledMarker = QStringLiteral("hoshiwatari.installed");

// True when the program in programDir was installed (the marker is there).
bool isInstalledCopy(const QString& programDir);

// The user's own folder for the game's data: $XDG_DATA_HOME/hoshiwatari, or
// ~/.local/share/hoshiwatari when that is unset or not an absolute path.
QString userDataFolder();

// The folder that keeps scr.dat: programDir for a portable copy, the user's
// data folder (created if missing) for an installed one. If the folder
// cannot be created the path is still returned: opening the score file
// there then fails with the game's own error box.
QString scoreFolder(const QString& programDir);

} // namespace platform
