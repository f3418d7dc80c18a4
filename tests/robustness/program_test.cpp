// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The built program itself, started as a shell or a desktop starts it: its
// answers to --help, --version and arguments it does not know, and its one
// line when there is no display to open; with Qt's offscreen platform it
// still plays.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>
#include <vector>

namespace {

struct Ended {
    bool normal;   // ended by itself, not by a signal (no core)
    int status;
    QString out, err;
};

// A session with nothing of this machine's desktop in it: no X or Wayland
// display, an empty runtime folder, no sound server.
QProcessEnvironment bareSession(const QString& runtime)
{
    QProcessEnvironment env;
    for (const char* keep : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(keep))
            env.insert(QString::fromLatin1(keep), qEnvironmentVariable(keep));
    env.insert("LANG", "C.UTF-8");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("PULSE_SERVER", "unix:/nonexistent");
    return env;
}

Ended run(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted(10'000));
    EXPECT_TRUE(p.waitForFinished(30'000)) << "the program did not end";
    return {p.exitStatus() == QProcess::NormalExit, p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString stageFolder()
{
    return QFileInfo(QStringLiteral(HW_PROGRAM)).canonicalPath();
}

QString usage(const QString& ranking)
{
    return QStringLiteral(
               "使い方: hoshiwatari [--sound-cues | --no-sound-cues] [--help | --version]\n"
               "ホシワタリは、ろうの翼のミルテオをマウスのクリック（スペースキーや Enter キーでも）で羽ばたかせ、星まで飛ばすゲームです。\n"
               "  --sound-cues     飛ぶ高さを音の高さで、翼が溶ける高さと落ちる高さの近くを警告音で知らせます\n"
               "                   （今回だけ。ふだんはスクリーンリーダーが動いているあいだ鳴ります）\n"
               "  --no-sound-cues  スクリーンリーダーが動いていても、今回はその音を鳴らしません\n"
               "  --help           この説明を表示して終わります\n"
               "  --version        バージョンを表示して終わります\n"
               "その音はゲームのメニュー「オプション」の「音の手がかり」で入れたり切ったりでき、\n"
               "「音の手がかりの大きさ」で大きさを選べます。そこで選んだことは次に遊ぶときも続きます。\n"
               "Qt のオプション（-platform、-display など）も使えます。\n"
               "ランキングのファイル: %1\n"
               "くわしくはマニュアルの hoshiwatari(6) を見てください（man 6 hoshiwatari）。\n")
        .arg(ranking);
}

// A display number no X server here listens on.
QString deadDisplay()
{
    QFile sockets("/proc/net/unix");
    const QByteArray listening = sockets.open(QIODevice::ReadOnly) ? sockets.readAll() : QByteArray();
    for (int n = 4242;; ++n) {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(n);
        if (!QFile::exists(QString::fromLatin1(socket)) && !listening.contains(socket + '\n'))
            return QStringLiteral(":%1").arg(n);
    }
}

} // namespace

TEST(Program, AnswersHelpVersionAndUnknownArgumentsWithoutADisplay)
{
    QTemporaryDir runtime;
    const QString portableRanking = stageFolder() + QStringLiteral("/scr.dat");
    struct Case {
        QStringList args;
        int status;
        QString out, err;
    };
    const QString version = QStringLiteral(
        "ホシワタリver1.01 by ホシワタリ開発チーム\n"
        "MIT ライセンスのフリーソフトウェアです。Copyright (c) 2026 ホシワタリ開発チーム\n");
    const std::vector<Case> cases = {
        {{"--help"}, 0, usage(portableRanking), ""},
        {{"-platform", "offscreen", "--help"}, 0, usage(portableRanking), ""},
        {{"--version"}, 0, version, ""},
        {{"--frobnicate"}, 2, "",
         "hoshiwatari: 「--frobnicate」という指定は使えません（使い方は hoshiwatari --help）。\n"},
        {{"-platform", "offscreen", "ranking"}, 2, "",
         "hoshiwatari: 「ranking」という指定は使えません（使い方は hoshiwatari --help）。\n"},
        {{"--", "--help"}, 2, "", "hoshiwatari: 「--help」という指定は使えません（使い方は hoshiwatari --help）。\n"},
        {{"\x1b[31m\x1b]0;pwned\x07"}, 2, "",
         "hoshiwatari: 「\\x1B[31m\\x1B]0;pwned\\x07」という指定は使えません（使い方は hoshiwatari --help）。\n"},
    };
    const bool hadTable = QFile::exists(portableRanking);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Ended e = run(QStringLiteral(HW_PROGRAM), c.args, bareSession(runtime.path()));
        EXPECT_TRUE(e.normal);
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.out.toStdString(), c.out.toStdString());
        EXPECT_EQ(e.err.toStdString(), c.err.toStdString());
    }
    EXPECT_EQ(QFile::exists(portableRanking), hadTable) << "answering made a ranking";
}

// An answer that cannot be written is a failure: status 1 and a line on
// standard error, as the shell's own tools do.
TEST(Program, AnAnswerThatCannotBeWrittenEndsWithAFailure)
{
    QTemporaryDir runtime;
    struct Case {
        const char* redirected;   // the shell's words after the program
        const char* err;
    };
    const std::vector<Case> cases = {
        {"--help >/dev/full", "hoshiwatari: 標準出力に書き出すことができません（ディスクがいっぱいです）。\n"},
        {"--version >/dev/full", "hoshiwatari: 標準出力に書き出すことができません（ディスクがいっぱいです）。\n"},
        {"--help >&-", "hoshiwatari: 標準出力に書き出すことができません（開かれていません）。\n"},
        {"--version >&-", "hoshiwatari: 標準出力に書き出すことができません（開かれていません）。\n"},
        // With standard error gone too, the status alone tells.
        {"--help >/dev/full 2>&-", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redirected);
        const Ended e = run(QStringLiteral("/bin/sh"),
                            {"-c", QStringLiteral("exec \"$0\" %1").arg(QString::fromUtf8(c.redirected)),
                             QStringLiteral(HW_PROGRAM)},
                            bareSession(runtime.path()));
        EXPECT_TRUE(e.normal);
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.out.toStdString(), "");
        EXPECT_EQ(e.err.toStdString(), c.err);
    }
}

// An installed copy names the file in the user's own folder, and makes
// nothing to say so.
TEST(Program, HelpNamesAnInstalledCopysRankingInTheUsersFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir("program"));
    ASSERT_TRUE(QDir(root.path()).mkdir("home"));
    ASSERT_TRUE(QDir(root.path()).mkdir("runtime"));
    const QString program = root.filePath("program/hoshiwatari");
    ASSERT_TRUE(QFile::copy(QStringLiteral(HW_PROGRAM), program));
    QFile marker(root.filePath("program/hoshiwatari.installed"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    QProcessEnvironment env = bareSession(root.filePath("runtime"));
    env.insert("HOME", root.filePath("home"));
    env.remove("XDG_DATA_HOME");
    Ended e = run(program, {"--help"}, env);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.out.toStdString(), usage(root.filePath("home/.local/share/hoshiwatari/scr.dat")).toStdString());

    env.insert("XDG_DATA_HOME", root.filePath("data"));
    e = run(program, {"--help"}, env);
    EXPECT_EQ(e.out.toStdString(), usage(root.filePath("data/hoshiwatari/scr.dat")).toStdString());
    EXPECT_TRUE(QDir(root.filePath("home")).isEmpty());
    EXPECT_FALSE(QFile::exists(root.filePath("data")));

    // Run by a user with no home at all (nobody's is /nonexistent), HOME unset.
    if (::geteuid() != 0)
        return;
    if (QFileInfo(QStringLiteral("/nonexistent")).exists()) {
        ADD_FAILURE() << "/nonexistent exists on this machine: nobody has a home here";
        return;
    }
    QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                           | QFile::ExeOther);
    env.remove("HOME");
    env.remove("XDG_DATA_HOME");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", program, "--help"});
    ASSERT_TRUE(p.waitForFinished(30'000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).toStdString(),
              usage(QStringLiteral("（ホームフォルダーが分からないため、ありません）")).toStdString());
}

// No display to open: one line naming it, status 1, no abort and no core.
TEST(Program, WithoutADisplaySaysWhichAndEnds)
{
    QTemporaryDir runtime;
    const QString dead = deadDisplay();
    struct Case {
        std::optional<QString> display;   // nullopt: unset
        QString line;
    };
    const QString unset = QStringLiteral("hoshiwatari: ディスプレイを開くことができません（DISPLAY が設定されていません）。\n");
    const std::vector<Case> cases = {
        {std::nullopt, unset},
        {QString(), unset},
        {QStringLiteral("garbage"), QStringLiteral("hoshiwatari: ディスプレイ「garbage」を開くことができません（名前の形が正しくありません）。\n")},
        {dead, QStringLiteral("hoshiwatari: ディスプレイ「%1」を開くことができません（X サーバーへの接続に失敗しました）。\n").arg(dead)},
    };
    for (const Case& c : cases) {
        for (const bool forcedX : {false, true}) {
            SCOPED_TRACE((c.display ? "DISPLAY=" + *c.display : QStringLiteral("DISPLAY unset")).toStdString()
                         + (forcedX ? ", QT_QPA_PLATFORM=xcb" : ""));
            if (forcedX && !c.display)
                continue;
            QProcessEnvironment env = bareSession(runtime.path());
            if (c.display)
                env.insert("DISPLAY", *c.display);
            if (forcedX)
                env.insert("QT_QPA_PLATFORM", "xcb");
            const Ended e = run(QStringLiteral(HW_PROGRAM), {}, env);
            EXPECT_TRUE(e.normal) << "ended by a signal";
            EXPECT_EQ(e.status, 1);
            EXPECT_EQ(e.err.toStdString(), c.line.toStdString());
            EXPECT_EQ(e.out.toStdString(), "");
        }
    }
}

// Qt's offscreen platform needs no display, chosen in either way: the game
// starts (its ranking is made) and a SIGTERM ends it as a close does.
TEST(Program, OffscreenStillPlaysWithoutADisplay)
{
    const QStringList needed = {"hoshiwatari", "hoshiwatari-sound.so", "stt.bmp", "open0.bmp", "open1.bmp",
                                "end0.bmp", "end1.bmp", "o.wav"};
    for (const bool asOption : {false, true}) {
        SCOPED_TRACE(asOption ? "-platform offscreen" : "QT_QPA_PLATFORM=offscreen");
        QTemporaryDir folder, runtime;
        for (const QString& name : needed)
            ASSERT_TRUE(QFile::copy(stageFolder() + '/' + name, folder.filePath(name))) << name.toStdString();
        QProcessEnvironment env = bareSession(runtime.path());
        if (!asOption)
            env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(folder.filePath("hoshiwatari"), asOption ? QStringList{"-platform", "offscreen"} : QStringList{});
        ASSERT_TRUE(p.waitForStarted(10'000));
        // The ranking is read once the signals are taken over.
        const bool started = QTest::qWaitFor(
            [&] { return QFile::exists(folder.filePath("scr.dat")) || p.state() == QProcess::NotRunning; }, 30'000);
        ASSERT_TRUE(started && p.state() == QProcess::Running)
            << "the game did not start: " << p.readAllStandardError().toStdString();
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(30'000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(QFile(folder.filePath("scr.dat")).size(), 60) << "the ranking written at the end";
    }
}
