// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Where the ranking is kept. A portable copy of the game (its folder
// anywhere a player can write) keeps scr.dat beside the program. An
// installed copy lives in a folder that belongs to root, so each user keeps
// a table of their own in their data folder instead. The install puts a
// marker file beside the program; a portable copy has none.

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// The name of the score file, in the folder below.
inline const QString kScoreFileName = QStringLiteral("scr.dat");

// The name of the marker file the install writes beside the program.
inline const QString kInstalledMarker = QStringLiteral("hoshiwatari.installed");

// True when the program in programDir was installed (the marker is there).
bool isInstalledCopy(const QString& programDir);

// What the user's session says about their folders, as raw bytes: the
// environment's HOME and XDG_DATA_HOME, and the home folder the user
// database gives for the user the game runs as. nullopt: not set.
struct UserFolders {
    std::optional<QByteArray> home;
    std::optional<QByteArray> dataHome;
    std::optional<QByteArray> databaseHome;
    static UserFolders ofThisUser();
};

// The user's home folder: HOME, or the user database's when HOME is unset
// or cannot be used as it is (empty, relative, the file system's root, or
// bytes that are no text: the game could not name the same folder again).
// The database's home counts only if it is such a folder and exists.
// Empty when there is none.
QString homeFolder(const UserFolders& user = UserFolders::ofThisUser());

// The user's own folder for the game's data: $XDG_DATA_HOME/hoshiwatari,
// or <home>/.local/share/hoshiwatari when XDG_DATA_HOME is unset or cannot
// be used as it is (relative, or bytes that are no text). Empty when that
// needs the home folder and there is none.
QString userDataFolder(const UserFolders& user = UserFolders::ofThisUser());

// The folder that keeps scr.dat, as it is or will be: programDir for a
// portable copy, the user's data folder for an installed one. Nothing is
// created. Empty when an installed copy's user has no home folder.
QString scoreFolderPath(const QString& programDir, const UserFolders& user = UserFolders::ofThisUser());

// The folder that keeps scr.dat, created if missing. Throws GameError with
// the score file's box when an installed copy's user has no home folder,
// and with a box naming the folder that cannot be made and the reason the
// system gave: the game then ends at once, as when the file itself cannot
// be opened.
QString scoreFolder(const QString& programDir, const UserFolders& user = UserFolders::ofThisUser());

} // namespace platform
