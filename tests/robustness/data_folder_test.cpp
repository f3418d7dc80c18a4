// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// An installed copy's data folder where the player may not write: the box
// gives the real reason and the file, as for a portable copy's folder.
// File modes bind only an ordinary user: the cases run as nobody.

#include "platform/session/game_error.h"
#include "platform/files/record_file.h"
#include "platform/files/score_folder.h"
#include "robust_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace robust;

namespace {

// The first box the player meets at start-up: the data folder's own, or the
// score file's when it is opened there. Empty when both are fine.
QString firstBox(const QString& program)
{
    try {
        const QString folder = platform::scoreFolder(program);
        platform::RecordFile file;
        file.open(folder + QStringLiteral("/scr.dat"), 12);
        file.close();
        return {};
    } catch (const platform::GameError& e) {
        return e.message();
    }
}

const auto kReadOnly = QFile::ReadOwner | QFile::ExeOwner;
const auto kWritable = kReadOnly | QFile::WriteOwner;

} // namespace

TEST(DataFolder, NotWritableSaysSoAndNamesTheFolderOrTheFile)
{
    asOrdinaryUser([] {
        const QString notMade = QStringLiteral("フォルダー「%1」を作ることができません（書き込みが許されていません）。\n");
        const QString refused = QStringLiteral("スコアファイル「scr.dat」を開くことができません（書き込みが許されていません）。\n");
        struct Case {
            const char* what;
            const char* home;       // below the test's folder
            const char* dataHome;   // nullptr: unset
            const char* locked;     // the folder made read-only
            const char* named;      // the folder or the score file the box names
        };
        const Case cases[] = {
            {"HOME without write permission", "home", nullptr, "home", "home/.local"},
            {"~/.local/share without write permission", "home", nullptr, "home/.local/share",
             "home/.local/share/hoshiwatari"},
            {"XDG_DATA_HOME's parent without write permission", "home", "locked/data", "locked", "locked/data"},
            {"the data folder itself without write permission", "home", "data", "data/hoshiwatari",
             "data/hoshiwatari/scr.dat"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            QTemporaryDir root, program;
            ASSERT_TRUE(root.isValid() && program.isValid());
            QFile marker(program.filePath(platform::kInstalledMarker));
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
            marker.close();
            ASSERT_TRUE(QDir().mkpath(root.filePath(c.home)));
            ASSERT_TRUE(QDir().mkpath(root.filePath(c.locked)));
            ASSERT_TRUE(QFile::setPermissions(root.filePath(c.locked), kReadOnly));
            qputenv("HOME", QFile::encodeName(root.filePath(c.home)));
            if (c.dataHome)
                qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(c.dataHome)));
            else
                qunsetenv("XDG_DATA_HOME");

            const QString named = root.filePath(c.named);
            const QString box = named.endsWith("/scr.dat") ? refused : notMade.arg(QFileInfo(named).fileName());
            EXPECT_EQ(firstBox(program.path()).toStdString(), (box + named).toStdString());
            EXPECT_FALSE(QFile::exists(program.filePath("scr.dat"))) << "no fallback into the program's folder";
            QFile::setPermissions(root.filePath(c.locked), kWritable);
        }
    });
}

// A data folder the player may not write to, holding a score file they
// may: the game plays, as a portable copy in such a folder does.
TEST(DataFolder, WritableFileInALockedFolderPlays)
{
    asOrdinaryUser([] {
        QTemporaryDir root, program;
        QFile marker(program.filePath(platform::kInstalledMarker));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.close();
        const QString folder = root.filePath("data/hoshiwatari");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile table(folder + "/scr.dat");
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write(robust::table({500, 400, 300, 200, 100}));
        table.close();
        ASSERT_TRUE(QFile::setPermissions(folder, kReadOnly));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("data")));
        EXPECT_EQ(firstBox(program.path()).toStdString(), "");
        QFile::setPermissions(folder, kWritable);
    });
}
