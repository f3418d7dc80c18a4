// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Where the ranking is kept: beside a portable copy, in each user's own data
// folder for an installed one.

#include "platform/session/game_error.h"
#include "platform/files/score_folder.h"
#include "test_platform.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <unistd.h>

using testing_support::Game;
using testing_support::ShownBox;

namespace {

// Sets (or unsets) an environment variable for one test and puts it back.
class ScopedEnv {
public:
    // The old value is read here, before the body changes the variable. The object keeps the name
    // pointer without copying the text, so the text must outlive it; the tests pass string
    // literals.
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        // An empty QByteArray is still a value and leaves the variable set but empty; only nullopt
        // removes it. The tests below need both states.
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Two objects for one variable may be nested: they are destroyed in reverse order, so the
    // inner one puts back what the outer one had set, and the outer one the session's own value.
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    // qgetenv gives an empty array both for an unset variable and for an empty one, so this flag
    // is what tells the two apart when the old state is put back.
    bool had_;
    QByteArray old_;
};

// Makes an empty file, and empties one that exists. The folder must already be there, since QFile
// makes none. A failed ASSERT here returns from this helper only; the calling test goes on with
// the failure recorded.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

struct FolderCase {
    // Also the source of the test's name, so two rows must still differ once their punctuation has
    // become underscores.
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
    // The marker file is the only thing that makes this copy an installed one, so it has to exist
    // before scoreFolder is asked.
    if (c.installed)
        touch(program + "/" + platform::kInstalledMarker);

    const QString dataHome = QString::fromUtf8(c.dataHome);
    std::optional<QByteArray> xdg;
    // "rel:data" loses its first four characters and is passed on as the relative "data"; a plain
    // "data" becomes an absolute path below root. An empty string leaves xdg without a value, so
    // the variable is unset.
    if (dataHome.startsWith("rel:"))
        xdg = dataHome.mid(4).toUtf8();
    else if (!dataHome.isEmpty())
        xdg = root.filePath(dataHome).toUtf8();
    // HOME points into the test's root, so that the rows which fall back to .local/share make
    // their folders there and not in the real home.
    ScopedEnv home("HOME", root.filePath("home").toUtf8());
    ScopedEnv data("XDG_DATA_HOME", xdg);
    // Started from a folder of its own, to see that nothing lands there.
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(root.filePath("cwd")));
    QDir::setCurrent(root.filePath("cwd"));

    const QString folder = platform::scoreFolder(program);
    QDir::setCurrent(startedIn);
    // cleanPath takes away a trailing slash or doubled separators, so only the place counts and
    // not how it is spelled.
    EXPECT_EQ(QDir::cleanPath(folder).toStdString(), root.filePath(c.expected).toStdString());
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "created on first run";
    EXPECT_TRUE(QDir(root.filePath("cwd")).isEmpty())
        << "a relative data folder is never created where the game was started";
}

// GoogleTest takes only letters, digits and underscores in these names, so each other character
// becomes an underscore: "home's .local/share" ends as "home_s__local_share".
INSTANTIATE_TEST_SUITE_P(Copies, ScoreFolder, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) {
                             QString n = QString::fromUtf8(info.param.name);
                             n.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return n.toStdString();
                         });

// A plain TEST can share the fixture's name, because the parameterised ones are registered as
// Copies/ScoreFolder.
TEST(ScoreFolder, MarkerMustBeAFile)
{
    QTemporaryDir program;
    // A folder with the marker's exact name does not count, and it stays in place for the second
    // check, where a file with another name does not count either.
    ASSERT_TRUE(QDir(program.path()).mkdir(platform::kInstalledMarker));
    EXPECT_FALSE(platform::isInstalledCopy(program.path()));
    touch(program.path() + "/other.installed");
    EXPECT_FALSE(platform::isInstalledCopy(program.path()));
}

// An installed copy: the table is read and written in the user's folder,
// nothing is written beside the program, and a second run keeps the table.
TEST(InstalledRanking, LivesInTheUsersFolderOnly)
{
    // Declared outside both blocks so that the folder outlives the first game and the second one
    // finds its table.
    QTemporaryDir user;
    QByteArray first;
    {
        Game g;
        g.scoreDir = user.path();
        g.start();
        EXPECT_TRUE(QFile::exists(user.filePath("scr.dat")));
        // The row is put into the table in memory without a flight; closing the game is what
        // writes it to the file.
        g.fom().st.ranking[0] = {QStringLiteral("ABC"), 120};
        g.fom().requestClose();
        EXPECT_EQ(g.endedWith, std::vector<int>{0});
        EXPECT_FALSE(QFile::exists(g.file("scr.dat"))) << "nothing written beside the program";
        QFile f(user.filePath("scr.dat"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        first = f.readAll();
    }
    // Five records of twelve bytes: ten for the name and two for the score, low byte first. The
    // 120 set above is stored as 78 00 in hexadecimal.
    ASSERT_EQ(first.size(), 60);
    EXPECT_EQ(first.left(3), QByteArray("ABC"));
    {
        Game g;
        g.scoreDir = user.path();
        g.start();
        // The second game never sets this score, so 120 can only have come from the file. Closing
        // then writes the table again, and the bytes must come out the same.
        EXPECT_EQ(g.fom().st.ranking[0].score, 120);
        g.fom().requestClose();
        QFile f(user.filePath("scr.dat"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), first) << "kept byte for byte";
    }
}

// A data folder that cannot be made: the box names the folder that could
// not be made, its place and the reason, and nothing is written beside the
// program. A portable copy's folder below a file: the score file's box.
TEST(InstalledRanking, DataFolderThatCannotBeMadeNamesTheRealReason)
{
    QTemporaryDir root;
    QTemporaryDir program;
    touch(program.filePath(platform::kInstalledMarker));
    touch(root.filePath("blocked"));
    // The box names "blocked", the part that is in the way, and not the hoshiwatari folder that
    // was to be made below it.
    const QString expected = QStringLiteral("フォルダー「blocked」を作ることができません（同じ名前のファイルがあります）。\n")
                             + root.filePath("blocked");

    ScopedEnv data("XDG_DATA_HOME", root.filePath("blocked").toUtf8());
    try {
        platform::scoreFolder(program.path());
        // ADD_FAILURE records the failure without leaving the test, so the checks below still run.
        ADD_FAILURE() << "a folder below a file was taken for the ranking";
    } catch (const platform::GameError& e) {
        EXPECT_EQ(e.message().toStdString(), expected.toStdString());
    }
    EXPECT_FALSE(QFile::exists(program.filePath("scr.dat"))) << "no fallback into the program's folder";

    // The portable copy's box for a folder below a file.
    Game portable;
    portable.scoreDir = root.filePath("blocked/hoshiwatari");
    portable.start();
    // This has to be an ASSERT: back() on an empty list is undefined, so the test must stop here
    // if no box was shown.
    ASSERT_FALSE(portable.dialogs.shown.empty());
    EXPECT_EQ(portable.dialogs.shown.back().text.toStdString(),
              (QStringLiteral("スコアファイル「scr.dat」を開くことができません（途中にフォルダーではないものがあります）。\n")
               + root.filePath("blocked/hoshiwatari/scr.dat") + QStringLiteral("\n\nゲームを終了します。"))
                  .toStdString());
}

// The user's folders as the session gives them: HOME, XDG_DATA_HOME and the
// user database's home (@ stands for a folder of the test's own).
struct UserCase {
    const char* name;
    const char* home;           // nullptr: unset
    const char* dataHome;       // nullptr: unset
    const char* databaseHome;   // nullptr: no entry
    // With nullptr, scoreFolderPath must give an empty path and scoreFolder must throw.
    const char* expected;       // the folder; nullptr: the box below
    const char* reason = nullptr;
};

// The rows follow an order of choice: an XDG_DATA_HOME that is absolute and readable as text, then
// a HOME that is also not the root, then the database's home, which must be an existing folder
// other than the root. When none serves, the box is shown.
const UserCase kUserCases[] = {
    {"HOME", "@/home", nullptr, "@/db", "@/home/.local/share/hoshiwatari"},
    {"HOME with a trailing slash", "@/home/", nullptr, "@/db", "@/home/.local/share/hoshiwatari"},
    {"HOME unset: the user database's", nullptr, nullptr, "@/db", "@/db/.local/share/hoshiwatari"},
    {"HOME empty: the user database's", "", nullptr, "@/db", "@/db/.local/share/hoshiwatari"},
    {"HOME relative: the user database's", "home", nullptr, "@/db", "@/db/.local/share/hoshiwatari"},
    {"HOME at the root: the user database's", "/", nullptr, "@/db", "@/db/.local/share/hoshiwatari"},
    {"HOME in bytes that are no text: the user database's", "@/home\xff", nullptr, "@/db",
     "@/db/.local/share/hoshiwatari"},
    {"XDG_DATA_HOME needs no home", nullptr, "@/data", nullptr, "@/data/hoshiwatari"},
    {"XDG_DATA_HOME cleaned", "@/home", "@/data/../data2/", nullptr, "@/data2/hoshiwatari"},
    {"XDG_DATA_HOME empty", "@/home", "", nullptr, "@/home/.local/share/hoshiwatari"},
    {"XDG_DATA_HOME in bytes that are no text counts as unset", "@/home", "@/nu-\xff\xfe", nullptr,
     "@/home/.local/share/hoshiwatari"},
    {"no HOME, no entry in the user database", nullptr, nullptr, nullptr, nullptr, "ホームフォルダーが分かりません"},
    {"no HOME, the database's home is missing", "", nullptr, "@/missing", nullptr, "ホームフォルダーが分かりません"},
    {"no HOME, the database's home is the root", nullptr, nullptr, "/", nullptr, "ホームフォルダーが分かりません"},
    {"no HOME, the database's home is empty", nullptr, nullptr, "", nullptr, "ホームフォルダーが分かりません"},
    {"no HOME, the database's home is a file", nullptr, nullptr, "@/file", nullptr, "ホームフォルダーが分かりません"},
};

// GoogleTest finds this function through the argument's namespace, so it must stay beside
// UserCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const UserCase& c, std::ostream* os)
{
    *os << c.name;
}

class UserFolders : public ::testing::TestWithParam<UserCase> {};

TEST_P(UserFolders, GiveTheFolderOrTheBox)
{
    const UserCase& c = GetParam();
    QTemporaryDir root;
    for (const char* d : {"home", "db", "cwd"})
        ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromLatin1(d)));
    touch(root.filePath("file"));
    QTemporaryDir program;
    touch(program.filePath(platform::kInstalledMarker));
    const QByteArray at = QFile::encodeName(root.path());
    // Keeps nullptr (unset) apart from "" (set but empty) and works on bytes, so that \xff in a
    // row reaches the game undecoded. "@/home" becomes root's path followed by /home.
    const auto bytes = [&](const char* v) -> std::optional<QByteArray> {
        if (!v)
            return std::nullopt;
        return QByteArray(v).replace('@', at);
    };
    // The qualifier is needed because the fixture in this namespace is also called UserFolders.
    const platform::UserFolders user{bytes(c.home), bytes(c.dataHome), bytes(c.databaseHome)};
    const QStringList before = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString startedIn = QDir::currentPath();
    QDir::setCurrent(root.filePath("cwd"));

    const QString expected = c.expected ? QFile::decodeName(*bytes(c.expected)) : QString();
    const QString path = platform::scoreFolderPath(program.path(), user);
    EXPECT_EQ(path.toStdString(), expected.toStdString());
    // Stops before scoreFolder below could make a folder in the real system, such as
    // /.local/share/hoshiwatari from a HOME of "/". FAIL returns at once, so the current folder is
    // put back first. The added slash keeps a sibling whose name merely begins like root's from
    // passing.
    if (!path.isEmpty() && !path.startsWith(root.path() + QLatin1Char('/'))) {
        QDir::setCurrent(startedIn);
        FAIL() << "the folder would be made outside the test's own: " << path.toStdString();
    }
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before)
        << "asking where the ranking lives makes nothing";
    // The listing above shows only root's top level, so a .local made inside home or db has to be
    // looked for separately.
    EXPECT_TRUE(QDir(root.filePath("home")).isEmpty());
    EXPECT_TRUE(QDir(root.filePath("db")).isEmpty());

    std::optional<QString> folder;
    try {
        folder = platform::scoreFolder(program.path(), user);
    } catch (const platform::GameError& e) {
        // A row that expects a folder has no reason, so an exception there fails this comparison
        // as well as the has_value check below.
        EXPECT_EQ(e.message().toStdString(),
                  QStringLiteral("スコアファイル「scr.dat」を開くことができません（%1）。").arg(QString::fromUtf8(c.reason ? c.reason : "")).toStdString());
    }
    // Put back before the ASSERT below, which may leave the test early.
    QDir::setCurrent(startedIn);
    if (c.expected) {
        ASSERT_TRUE(folder.has_value()) << "the box instead of " << c.expected;
        EXPECT_EQ(folder->toStdString(), expected.toStdString());
        EXPECT_TRUE(QFileInfo(*folder).isDir()) << "created on first run";
    } else {
        // The streamed text is evaluated only when the check fails, that is when folder holds a
        // value, so the dereference never meets an empty optional.
        EXPECT_FALSE(folder.has_value()) << "a folder instead of the box: " << folder->toStdString();
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before)
            << "nothing made when there is no home";
    }
    EXPECT_TRUE(QDir(root.filePath("cwd")).isEmpty()) << "nothing made where the game was started";
    // Undecodable bytes may turn into other characters, but the "nu-" before them would survive,
    // so the prefix is enough to find such a folder.
    for (const QString& name : QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.startsWith(QStringLiteral("nu-"))) << "a folder made under a name the player never gave";
}

INSTANTIATE_TEST_SUITE_P(Sessions, UserFolders, ::testing::ValuesIn(kUserCases), [](const auto& info) {
    QString n = QString::fromUtf8(info.param.name);
    n.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
    return n.toStdString();
});

// The session this test runs in, with HOME taken away: the folder is in the
// home the user database gives, never at the file system's root.
TEST(UserFolders, WithoutHomeTheUserDatabasesHome)
{
    const passwd* entry = ::getpwuid(::geteuid());
    // The null checks come first because the later conditions read pw_dir. A home that is missing
    // or is the root is one the game refuses, so there would be nothing to compare with.
    if (!entry || !entry->pw_dir || !QFileInfo(QFile::decodeName(entry->pw_dir)).isDir()
        || QDir::cleanPath(QFile::decodeName(entry->pw_dir)) == QStringLiteral("/"))
        GTEST_SKIP() << "the user database gives this user no home folder";
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(platform::userDataFolder().toStdString(),
              (QDir::cleanPath(QFile::decodeName(entry->pw_dir)) + QStringLiteral("/.local/share/hoshiwatari")).toStdString());
    // Set but empty this time, and the answer must be the same as for an unset HOME.
    ScopedEnv empty("HOME", QByteArray());
    EXPECT_EQ(platform::userDataFolder().toStdString(),
              (QDir::cleanPath(QFile::decodeName(entry->pw_dir)) + QStringLiteral("/.local/share/hoshiwatari")).toStdString());
}

// An XDG_DATA_HOME in bytes that are no text would come back from Qt as
// another folder's name: the game takes it as unset.
TEST(UserFolders, DataHomeThatIsNoTextCountsAsUnset)
{
    QTemporaryDir root;
    ScopedEnv home("HOME", QFile::encodeName(root.filePath("home")));
    // The bytes are added after encodeName, so they reach the environment exactly as written. The
    // home folder is never made here: userDataFolder is expected to name the path all the same.
    ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(root.path()) + "/nu-\xff\xfe");
    EXPECT_EQ(platform::userDataFolder().toStdString(), root.filePath("home/.local/share/hoshiwatari").toStdString());
}

} // namespace
