// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/score_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

bool isInstalledCopy(const QString& programDir)
{
    return QFileInfo(QDir(programDir).filePath(kInstalledMarker)).isFile();
}

QString userDataFolder()
{
    // Qt takes XDG_DATA_HOME as it is; a relative one would put the table
    // wherever the game happens to be started, so it counts as unset.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/hoshiwatari"));
}

QString scoreFolder(const QString& programDir)
{
    if (!isInstalledCopy(programDir))
        return programDir;
    const QString folder = userDataFolder();
    QDir().mkpath(folder);
    return folder;
}

} // namespace platform
