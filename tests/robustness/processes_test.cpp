// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Real processes on one folder: two copies of the game that both make an
// entry, and a copy ended by exit() (Qt's answer to a broken X connection)
// before its shutdown could write the table.

#include "robust_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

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

// One copy of the game as a process of its own (tests/robustness/ranking_child.cpp).
std::unique_ptr<QProcess> launch(const Folder& folder, const char* mode, const char* name, int distance)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (QByteArray(mode).startsWith("exit")) {
        // exit() leaves the window and the boxes alive on main's stack, as
        // Qt's exit(1) does: under the sanitizers that is no leak to report.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        p->setProcessEnvironment(env);
    }
    p->start(QStringLiteral(HW_RANKING_CHILD),
             {folder.path(), QString::fromLatin1(mode), QString::fromLatin1(name), QString::number(distance)});
    EXPECT_TRUE(p->waitForStarted(10'000));
    return p;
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
