// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Where the ranking is kept: beside a portable copy, in each user's own data
// folder for an installed one.

#include "platform/score_folder.h"
#include "test_platform.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using testing_support::Game;
using testing_support::ShownBox;

namespace {

// Sets (or unsets) an environment variable for one test and puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

struct FolderCase {
    const char* name;
    bool installed;
    // XDG_DATA_HOME below the test's root ("" unset; "rel:" a relative one).
    const char* dataHome;
    // The expected folder below the test's root.
    const char* expected;
};

const FolderCase kFolderCases[] = {
    {"portable keeps the table beside the program", false, "data", "program"},
    {"portable ignores an unset data folder", false, "", "program"},
    {"installed uses XDG_DATA_HOME", true, "data", "data/hoshiwatari"},
    {"installed falls back to the home's .local/share", true, "", "home/.local/share/hoshiwatari"},
    {"installed ignores a relative XDG_DATA_HOME", true, "rel:data", "home/.local/share/hoshiwatari"},
};

class ScoreFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ScoreFolder, FollowsTheKindOfCopy)
{
    const FolderCase& c = GetParam();
    QTemporaryDir root;
    const QString program = root.filePath("program");
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QDir().mkpath(root.filePath("home")));
    if (c.installed)
        touch(program + "/" + platform::kInstalledMarker);

    const QString dataHome = QString::fromUtf8(c.dataHome);
    std::optional<QByteArray> xdg;
    if (dataHome.startsWith("rel:"))
        xdg = dataHome.mid(4).toUtf8();
    else if (!dataHome.isEmpty())
        xdg = root.filePath(dataHome).toUtf8();
    ScopedEnv home("HOME", root.filePath("home").toUtf8());
    ScopedEnv data("XDG_DATA_HOME", xdg);
    // Started from a folder of its own, to see that nothing lands there.
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(root.filePath("cwd")));
    QDir::setCurrent(root.filePath("cwd"));

    const QString folder = platform::scoreFolder(program);
    QDir::setCurrent(startedIn);
    EXPECT_EQ(QDir::cleanPath(folder).toStdString(), root.filePath(c.expected).toStdString());
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "created on first run";
    EXPECT_TRUE(QDir(root.filePath("cwd")).isEmpty())
        << "a relative data folder is never created where the game was started";
}

INSTANTIATE_TEST_SUITE_P(Copies, ScoreFolder, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) {
                             QString n = QString::fromUtf8(info.param.name);
                             n.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return n.toStdString();
                         });

TEST(ScoreFolder, MarkerMustBeAFile)
{
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkdir(platform::kInstalledMarker));
    EXPECT_FALSE(platform::isInstalledCopy(program.path()));
    touch(program.path() + "/other.installed");
    EXPECT_FALSE(platform::isInstalledCopy(program.path()));
}

// An installed copy: the table is read and written in the user's folder,
// nothing is written beside the program, and a second run keeps the table.
TEST(InstalledRanking, LivesInTheUsersFolderOnly)
{
    QTemporaryDir user;
    QByteArray first;
    {
        Game g;
        g.scoreDir = user.path();
        g.start();
        EXPECT_TRUE(QFile::exists(user.filePath("scr.dat")));
        g.fom().st.ranking[0] = {QStringLiteral("ABC"), 120};
        g.fom().requestClose();
        EXPECT_EQ(g.endedWith, std::vector<int>{0});
        EXPECT_FALSE(QFile::exists(g.file("scr.dat"))) << "nothing written beside the program";
        QFile f(user.filePath("scr.dat"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        first = f.readAll();
    }
    ASSERT_EQ(first.size(), 60);
    EXPECT_EQ(first.left(3), QByteArray("ABC"));
    {
        Game g;
        g.scoreDir = user.path();
        g.start();
        EXPECT_EQ(g.fom().st.ranking[0].score, 120);
        g.fom().requestClose();
        QFile f(user.filePath("scr.dat"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), first) << "kept byte for byte";
    }
}

// A data folder that cannot be made: the same error box as a program folder
// that cannot be written, and the game ends.
TEST(InstalledRanking, UnwritableDataFolderEndsWithTheErrorBox)
{
    QTemporaryDir root;
    QTemporaryDir program;
    touch(program.filePath(platform::kInstalledMarker));
    touch(root.filePath("blocked"));
    ScopedEnv data("XDG_DATA_HOME", root.filePath("blocked").toUtf8());

    Game g;
    g.scoreDir = platform::scoreFolder(program.path());
    g.start();
    std::vector<ShownBox> errors;
    for (const ShownBox& b : g.dialogs.shown)
        if (b.kind == ShownBox::Error)
            errors.push_back(b);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.contains(QStringLiteral("「scr.dat」"))) << errors[0].text.toStdString();
    EXPECT_TRUE(errors[0].text.contains(root.filePath("blocked/hoshiwatari/scr.dat")))
        << errors[0].text.toStdString();
    EXPECT_EQ(g.endedWith, std::vector<int>{1});
    EXPECT_FALSE(QFile::exists(g.file("scr.dat"))) << "no fallback into the program's folder";
}

} // namespace
