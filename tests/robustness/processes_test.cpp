// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Real processes on one folder: two copies of the game that both make an
// entry, a copy ended by exit() (Qt's answer to a broken X connection)
// before its shutdown could write the table, a lock that another program
// keeps, and a save cut short by a kill or a failing disk.

#include "robust_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace robust;

namespace {

// A program folder of small pictures, with a score file.
class Folder {
public:
    Folder()
    {
        for (const char* name : {"stt.bmp", "open0.bmp", "open1.bmp", "end0.bmp", "end1.bmp"}) {
            QImage img(8, 8, QImage::Format_RGB888);
            img.fill(testing_support::pictureColour(QString::fromLatin1(name)));
            img.save(dir_.filePath(QString::fromLatin1(name)), "BMP");
        }
    }
    QString path() const { return dir_.path(); }
    QString file(const char* name = "scr.dat") const { return dir_.filePath(QString::fromLatin1(name)); }
    void write(const QByteArray& table)
    {
        QFile f(dir_.filePath("scr.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(table);
    }
    QByteArray read() const
    {
        QFile f(dir_.filePath("scr.dat"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

// One copy of the game as a process of its own (tests/robustness/ranking_child.cpp),
// after `extra` arguments; run by `wrapper` (a program and its arguments) if given.
std::unique_ptr<QProcess> launch(const Folder& folder, const char* mode, const char* name, int distance,
                                 const QStringList& extra = {}, const QStringList& wrapper = {})
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (QByteArray(mode).startsWith("exit") || !wrapper.isEmpty()) {
        // exit() leaves the window and the boxes alive on main's stack, as
        // Qt's exit(1) does: under the sanitizers that is no leak to report.
        // (Nor can the leak check stop the threads of a traced process.)
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        p->setProcessEnvironment(env);
    }
    QStringList args = wrapper;
    args << QStringLiteral(HW_RANKING_CHILD) << folder.path() << QString::fromLatin1(mode)
         << QString::fromLatin1(name) << QString::number(distance) << extra;
    p->start(args.takeFirst(), args);
    EXPECT_TRUE(p->waitForStarted(10'000));
    return p;
}

// The next line the copy prints.
QByteArray nextLine(QProcess& p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(10'000))
            return "(no line within 10 s)";
    return p.readLine();
}

void waitLoaded(QProcess& p)
{
    while (!p.canReadLine())
        ASSERT_TRUE(p.waitForReadyRead(10'000)) << "the copy did not load its table";
    EXPECT_EQ(p.readLine(), QByteArray("loaded\n"));
}

// Lets the copy go on: it makes its entry and closes its window.
void go(QProcess& p)
{
    p.write("go\n");
    EXPECT_TRUE(p.waitForBytesWritten(10'000));
}

// The lock on the score file as another program takes it (flock(1), a
// backup tool, a copy of the game that hangs), through a file description
// of its own.
class HeldLock {
public:
    HeldLock(const QString& path, int how)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, how | LOCK_NB), 0) << "the test could not take the lock";
    }
    ~HeldLock() { ::close(fd_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int fd_ = -1;
};

struct Identity {
    dev_t dev;
    ino_t ino;
    nlink_t links;
};
Identity identity(const QString& path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return {st.st_dev, st.st_ino, st.st_nlink};
}

int finish(QProcess& p)
{
    if (p.state() != QProcess::NotRunning) {
        EXPECT_TRUE(p.waitForFinished(10'000));
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return p.exitCode();
}

QByteArray name10(const char* name)
{
    QByteArray n(name);
    return n + QByteArray(10 - n.size(), ' ');
}

const QByteArray kStart = table({500, 300, 200, 100, 50});

} // namespace

// Both copies read the table, both make an entry, then they close one after
// the other (or both at once): each keeps the other's entry, placed by the
// rule of the new game, a new entry above an equal older one.
TEST(TwoCopies, BothEntriesSurvive)
{
    struct Case {
        const char* what;
        int first, second;   // the distances; 0: that copy makes no entry
        bool together;       // both told to close at the same moment
        QByteArray after;    // the first 60 bytes afterwards; empty: see below
    };
    const QByteArray A = name10("ALPHA"), B = name10("BRAVO");
    const auto rec = [](const QByteArray& n, int16_t s) { return record(n, s); };
    const Case cases[] = {
        {"one after the other", 400, 350, false,
         kStart.left(12) + rec(A, 400) + rec(B, 350) + kStart.mid(12, 24)},
        {"the later one scores higher", 350, 400, false,
         kStart.left(12) + rec(B, 400) + rec(A, 350) + kStart.mid(12, 24)},
        {"equal scores: the one written later goes above", 300, 300, false,
         kStart.left(12) + rec(B, 300) + rec(A, 300) + kStart.mid(12, 24)},
        {"the second makes no entry", 400, 0, false, kStart.left(12) + rec(A, 400) + kStart.mid(12, 36)},
        {"the first makes no entry", 0, 400, false, kStart.left(12) + rec(B, 400) + kStart.mid(12, 36)},
        {"both enter the best place", 600, 700, false, rec(B, 700) + rec(A, 600) + kStart.left(36)},
        // Five places: an entry that the other copy's has pushed below the
        // fifth is dropped, as at the new game.
        {"the first takes the fifth place with more than the second", 60, 55, false,
         kStart.left(48) + rec(A, 60)},
        {"the second takes the fifth place with more than the first", 55, 60, false,
         kStart.left(48) + rec(B, 60)},
        {"both closed at once", 400, 350, true,
         kStart.left(12) + rec(A, 400) + rec(B, 350) + kStart.mid(12, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        folder.write(kStart + "tail");
        auto first = launch(folder, "play", "ALPHA", c.first);
        auto second = launch(folder, "play", "BRAVO", c.second);
        waitLoaded(*first);
        waitLoaded(*second);
        if (c.together) {
            go(*first);
            go(*second);
        } else {
            go(*first);
            EXPECT_EQ(finish(*first), 0);
            go(*second);
        }
        EXPECT_EQ(finish(*first), 0);
        EXPECT_EQ(finish(*second), 0);
        const QByteArray after = folder.read();
        EXPECT_TRUE(after.mid(60) == "tail");
        EXPECT_EQ(after.left(60).toHex().toStdString(), c.after.toHex().toStdString());
    }
}

// Closed at the same moment many times over: whichever writes last, neither
// entry is ever lost, and the file is always a whole table.
TEST(TwoCopies, ClosedAtOnceNeverLoseAnEntry)
{
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        Folder folder;
        folder.write(kStart);
        auto first = launch(folder, "play", "ALPHA", 400);
        auto second = launch(folder, "play", "BRAVO", 400);
        waitLoaded(*first);
        waitLoaded(*second);
        go(*second);
        go(*first);
        EXPECT_EQ(finish(*first), 0);
        EXPECT_EQ(finish(*second), 0);
        const QByteArray after = folder.read();
        ASSERT_EQ(after.size(), 60);
        const QByteArray a = record(name10("ALPHA"), 400), b = record(name10("BRAVO"), 400);
        const QByteArray both = after.mid(12, 24);
        EXPECT_TRUE(both == a + b || both == b + a) << after.toHex().toStdString();
        EXPECT_TRUE(after.left(12) + after.mid(36) == kStart.left(12) + kStart.mid(12, 24));
    }
}

// Names in bytes no character stands for, written by another program, stay
// as they are when the entries of two copies are put together.
TEST(TwoCopies, MergingKeepsTheBytesOfUntouchedNames)
{
    Folder folder;
    const QByteArray odd = record(QByteArray("AB\x80\xfd\xfe\xff" "CDE\x82", 10), 300);
    folder.write(kStart.left(12) + odd + kStart.mid(24));
    auto first = launch(folder, "play", "ALPHA", 400);
    auto second = launch(folder, "play", "BRAVO", 350);
    waitLoaded(*first);
    waitLoaded(*second);
    go(*first);
    EXPECT_EQ(finish(*first), 0);
    go(*second);
    EXPECT_EQ(finish(*second), 0);
    EXPECT_EQ(folder.read().toHex().toStdString(),
              (kStart.left(12) + record(name10("ALPHA"), 400) + record(name10("BRAVO"), 350) + odd
               + kStart.mid(24, 12))
                  .toHex()
                  .toStdString());
}

// exit() on the event thread, as Qt calls it when the X connection breaks:
// the table is written first, with the entry the run made.
TEST(ExitWithoutShutdown, TheTableIsWrittenFirst)
{
    struct Case {
        const char* mode;
        QByteArray after;   // the file's first 60 bytes afterwards
    };
    const Case cases[] = {
        {"exit", kStart.left(12) + record(name10("XLOST"), 400) + kStart.mid(12, 36)},
        // The prompt still open: the entry is made as if Cancel.
        {"exit-at-prompt", kStart.left(12) + record(name10(""), 400) + kStart.mid(12, 36)},
        // After the shutdown the table is written already: no second write.
        {"exit-after-close", "LATER     " + kStart.left(12).mid(10) + record(name10("XLOST"), 400)
                                 + kStart.mid(12, 36)},
        // Without the guard the run's entry is lost: the file is as it was.
        {"exit-unguarded", kStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Folder folder;
        folder.write(kStart);
        auto copy = launch(folder, c.mode, "XLOST", 400);
        EXPECT_EQ(finish(*copy), 1);
        EXPECT_EQ(folder.read().toHex().toStdString(), c.after.toHex().toStdString());
    }
}

// Another program keeps the file's lock, taken alone, from before the start
// to after the close: the copy neither hangs at start-up nor at its close.
// It reads the table without the lock, but never writes over it: what the
// other program wrote stays, and the copy's entry is left out (the test
// copy's boxes answer the question with its second button).
TEST(HeldLock, TheGameWaitsAWhileThenReadsWithoutItButNeverWritesOverIt)
{
    Folder folder;
    folder.write(kStart + "tail");
    const HeldLock held(folder.file(), LOCK_EX);
    auto copy = launch(folder, "play", "ALPHA", 400);
    waitLoaded(*copy);
    // Meanwhile another program writes into the file it has locked.
    {
        QFile f(folder.file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(record(name10("OTHER"), 450));
    }
    go(*copy);
    EXPECT_EQ(finish(*copy), 0);
    EXPECT_EQ(folder.read().toHex().toStdString(),
              (record(name10("OTHER"), 450) + kStart.mid(12) + "tail").toHex().toStdString());
}

// A lock shared by readers, taken by another program after the start: the
// close still ends the game, and writes nothing over it.
TEST(HeldLock, ASharedLockTakenAfterTheStartDoesNotFreezeTheClose)
{
    Folder folder;
    folder.write(kStart);
    auto copy = launch(folder, "play", "ALPHA", 400);
    waitLoaded(*copy);
    const HeldLock held(folder.file(), LOCK_SH);
    go(*copy);
    EXPECT_EQ(finish(*copy), 0);
    EXPECT_EQ(folder.read().toHex().toStdString(), kStart.toHex().toStdString());
}

// One copy is held in the middle of its save, with the lock (stopped by the
// desktop, swapped out, a debugger): a second copy that closes meanwhile
// writes nothing over it, and once the first goes on its table is whole.
TEST(HeldLock, ACopyHeldInItsSaveIsNotWrittenOver)
{
    Folder folder;
    folder.write(kStart);
    auto first = launch(folder, "save", "ALPHA", 400, {"write 1"});
    EXPECT_EQ(nextLine(*first), QByteArray("held at write 1\n"));
    auto second = launch(folder, "play", "BRAVO", 450);
    waitLoaded(*second);
    go(*second);
    EXPECT_EQ(finish(*second), 0);
    EXPECT_EQ(folder.read().toHex().toStdString(), kStart.toHex().toStdString()) << "written over the held save";
    go(*first);
    EXPECT_EQ(finish(*first), 0);
    EXPECT_EQ(folder.read().toHex().toStdString(),
              (kStart.left(12) + record(name10("ALPHA"), 400) + kStart.mid(12, 36)).toHex().toStdString());
}

// Killed at any step of the save, the copy leaves the whole old table or
// the whole new one, never the new first places over the old last ones;
// once the save has gone as far as the close, the new one. The file stays
// the same file: its links and the bytes after the table are kept.
TEST(SaveCutShort, AKillAtAnyStepLeavesAWholeTable)
{
    const QByteArray before = kStart + "tail";
    const QByteArray after = kStart.left(12) + record(name10("ALPHA"), 400) + kStart.mid(12, 36) + "tail";
    for (const char* step : {"write 1", "write 2", "write 3", "write 4", "write 5", "close"}) {
        SCOPED_TRACE(step);
        Folder folder;
        folder.write(before);
        ASSERT_EQ(::link(QFile::encodeName(folder.file()).constData(),
                         QFile::encodeName(folder.file("link.dat")).constData()),
                  0);
        const Identity was = identity(folder.file());
        auto copy = launch(folder, "save", "ALPHA", 400, {QString::fromLatin1(step)});
        EXPECT_EQ(nextLine(*copy).toStdString(), "held at " + std::string(step) + "\n");
        ::kill(pid_t(copy->processId()), SIGKILL);
        EXPECT_TRUE(copy->waitForFinished(10'000));
        EXPECT_EQ(copy->exitStatus(), QProcess::CrashExit);
        const QByteArray now = folder.read();
        if (std::string(step) == "close")
            EXPECT_EQ(now.toHex().toStdString(), after.toHex().toStdString());
        else
            EXPECT_TRUE(now == before || now == after) << now.toHex().toStdString();
        const Identity is = identity(folder.file());
        EXPECT_EQ(is.ino, was.ino);
        EXPECT_EQ(is.links, 2u);
        QFile link(folder.file("link.dat"));
        ASSERT_TRUE(link.open(QIODevice::ReadOnly));
        EXPECT_TRUE(link.readAll() == now) << "the other name of the file shows the same bytes";
    }
}

// The disk fails one of the writes (strace(1) makes the system call fail):
// the file holds a whole table afterwards, and the box says which.
TEST(SaveCutShort, AFailingWriteLeavesAWholeTableAndTheBoxSaysWhich)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is one of the test tools (tools/deps.sh test)";
    if (QProcess::execute(strace, {"-o", "/dev/null", "true"}) != 0)
        GTEST_SKIP() << "no process can be traced here";
    const QByteArray before = kStart + "tail";
    const QByteArray after = kStart.left(12) + record(name10("ALPHA"), 400) + kStart.mid(12, 36) + "tail";
    for (int failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE(failing);
        Folder folder;
        folder.write(before);
        auto copy = launch(folder, "save", "ALPHA", 400, {},
                           {strace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=pwrite64", "-e",
                            QStringLiteral("inject=pwrite64:error=EIO:when=%1").arg(failing)});
        ASSERT_TRUE(copy->waitForFinished(30'000));
        const QString out = QString::fromUtf8(copy->readAllStandardOutput());
        const QByteArray now = folder.read();
        if (now == before) {
            EXPECT_EQ(copy->exitCode(), 1);
            EXPECT_TRUE(out.contains(QStringLiteral("error スコアファイル「scr.dat」を書くことができません（ディスクの読み書きに失敗しました）。"
                                                    "ファイルの中身は書く前のままです。")))
                << out.toStdString();
        } else {
            EXPECT_EQ(now.toHex().toStdString(), after.toHex().toStdString());
            EXPECT_EQ(copy->exitCode(), 0) << out.toStdString();
            EXPECT_FALSE(out.contains(QStringLiteral("error"))) << out.toStdString();
        }
    }
}
