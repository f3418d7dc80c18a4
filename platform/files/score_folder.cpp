// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/files/score_folder.h"

#include "platform/session/error_text.h"
#include "platform/session/game_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::optional<QByteArray> variable(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

// The folder named by `bytes`, if the game can name it again: every path
// goes to the file system through QFile::encodeName, and bytes that are no
// text in the system's encoding would come back as another folder's name.
QString usableFolder(const std::optional<QByteArray>& bytes)
{
    if (!bytes || bytes->isEmpty())
        return {};
    const QString folder = QFile::decodeName(*bytes);
    if (QFile::encodeName(folder) != *bytes || QDir::isRelativePath(folder))
        return {};
    return QDir::cleanPath(folder);
}

bool isFolder(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

[[noreturn]] void cannotMake(const QString& reason, const QByteArray& step)
{
    const QString folder = QFile::decodeName(step);
    throw GameError(QCoreApplication::translate("Errors", "フォルダー「%1」を作ることができません（%2）。").arg(QFileInfo(folder).fileName(), reason),
                    folder);
}

// Makes `folder` and the folders above it that are missing (private to the
// user, as data folders are). Throws GameError naming the folder that could
// not be made.
void makeFolders(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    for (qsizetype end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/')
            continue;
        const QByteArray step = path.left(end);
        if (::mkdir(step.constData(), 0700) == 0)
            continue;
        const int err = errno;
        struct stat st = {};
        if (::stat(step.constData(), &st) != 0)
            cannotMake(reasonForError(err), step);
        if (!S_ISDIR(st.st_mode))
            cannotMake(QCoreApplication::translate("Errors", "同じ名前のファイルがあります"), step);
    }
}

[[noreturn]] void cannotOpen(const QString& reason, const QString& path)
{
    // In the words of the box for a score file that cannot be opened.
    throw GameError(QCoreApplication::translate("Errors", "スコアファイル「%1」を開くことができません（%2）。").arg(kScoreFileName, reason),
                    path);
}

} // namespace

bool isInstalledCopy(const QString& programDir)
{
    return QFileInfo(QDir(programDir).filePath(kInstalledMarker)).isFile();
}

UserFolders UserFolders::ofThisUser()
{
    UserFolders user{variable("HOME"), variable("XDG_DATA_HOME"), std::nullopt};
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        user.databaseHome = QByteArray(entry->pw_dir);
    return user;
}

QString homeFolder(const UserFolders& user)
{
    // A home at the root would put the table at the top of the file system.
    for (const auto& [candidate, mustExist] : {std::pair{user.home, false}, std::pair{user.databaseHome, true}}) {
        const QString folder = usableFolder(candidate);
        if (folder.isEmpty() || folder == QDir::rootPath() || (mustExist && !isFolder(folder)))
            continue;
        return folder;
    }
    return {};
}

QString userDataFolder(const UserFolders& user)
{
    QString base = usableFolder(user.dataHome);
    if (base.isEmpty()) {
        const QString home = homeFolder(user);
        if (home.isEmpty())
            return {};
        base = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(base + QStringLiteral("/hoshiwatari"));
}

QString scoreFolderPath(const QString& programDir, const UserFolders& user)
{
    return isInstalledCopy(programDir) ? userDataFolder(user) : programDir;
}

QString scoreFolder(const QString& programDir, const UserFolders& user)
{
    if (!isInstalledCopy(programDir))
        return programDir;
    const QString folder = userDataFolder(user);
    if (folder.isEmpty())
        cannotOpen(QCoreApplication::translate("Errors", "ホームフォルダーが分かりません"), {});
    if (!isFolder(folder))
        makeFolders(folder);
    return folder;
}

} // namespace platform
