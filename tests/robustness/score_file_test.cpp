// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The score file as a player's disk may hold it: missing, short, long,
// damaged, unwritable, not a file at all, full, or taken away mid-game.

#include "robust_support.h"
#include "platform/session/error_text.h"
#include "ranking/score_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <optional>
#include <random>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace robust;
using testing_support::Game;
using testing_support::ShownBox;

namespace {

const QString kFile = QStringLiteral("scr.dat");

RankRecord rec(const QString& name, int16_t score)
{
    RankRecord r;
    r.name = name;
    r.score = score;
    return r;
}

QString withNuls(const char* text, int nuls)
{
    return QString::fromLatin1(text) + QString(nuls, QChar(0));
}

// The single error box of a game that had to end, naming the file and why.
void expectEndedWithError(const Game& g, const QString& reason)
{
    const auto errors = boxes(g, ShownBox::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.contains(QStringLiteral("「scr.dat」"))) << errors[0].text.toStdString();
    EXPECT_TRUE(errors[0].text.contains(g.file(kFile))) << "the full path on its own line";
    EXPECT_TRUE(errors[0].text.contains(reason)) << errors[0].text.toStdString();
    EXPECT_EQ(latinLetters(errors[0].text, kFile), QString()) << errors[0].text.toStdString();
    EXPECT_EQ(g.endedWith, std::vector<int>{1});
}

void expectRanking(FOM& f, const std::array<RankRecord, 5>& want)
{
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(f.st.ranking[i].name, want[i].name) << "place " << i;
        EXPECT_EQ(f.st.ranking[i].score, want[i].score) << "place " << i;
    }
}

QByteArray pattern(int size)
{
    QByteArray out(size, '\0');
    std::mt19937 gen(7);
    for (char& c : out)
        c = char(gen() & 0xff);
    return out;
}

} // namespace

// What the file holds at start-up, what the table reads from it, and what
// the shutdown leaves: five records written over the first 60 bytes, every
// byte after them kept.
TEST(ScoreFile, ReadsWhatItCanAndKeepsTheBytesAfterTheTable)
{
    const std::array<RankRecord, 5> never{};
    const QByteArray sorted = table({500, 400, 300, 200, 100});
    const std::array<RankRecord, 5> sortedRead = {
        rec("AAAAAAAAAA", 500), rec("BBBBBBBBBB", 400), rec("CCCCCCCCCC", 300),
        rec("DDDDDDDDDD", 200), rec("EEEEEEEEEE", 100)};
    const QByteArray cutE = table({500, 400, 300, 200, 0x1234}).left(59);

    // Damaged names: an undefined pair, a lead byte cut off by the field's end,
    // bytes the code page lacks with a pair of each kind, all bytes 0xFF, and
    // control characters with the two that code page 932 keeps as ASCII.
    const QByteArray garbage = QByteArray("\x81\x00" "ABCDEFGH" "\xff\xff", 12)
                               + QByteArray("ABCDEFGHI\x82" "\x34\x12", 12)
                               + QByteArray("\x80\xa0\xfd\xfe\xff\x82\xa0\xed\x40Z" "\x00\x80", 12)
                               + QByteArray(12, '\xff')
                               + QByteArray("\x01\t\n\r\x1b\x7f\xb1\xb2\x5c\x7e" "\x01\x00", 12);
    const std::array<RankRecord, 5> garbageRead = {
        rec(QStringLiteral("?") + QChar(0) + QStringLiteral("ABCDEFGH"), -1),
        rec(QStringLiteral("ABCDEFGHI?"), 0x1234),
        rec(QStringLiteral("?????あ纊Z  "), -32768),
        rec(QStringLiteral("??????????"), -1),
        rec(QStringLiteral("\x01\t\n\r\x1b\x7fｱｲ\\~"), 1)};
    // Nobody changed them: they go back as they came.
    const QByteArray garbageWritten = garbage;

    struct Case {
        const char* what;
        std::optional<QByteArray> before;   // nullopt: no file at all
        std::array<RankRecord, 5> read;
        QByteArray head;                    // the first 60 bytes afterwards
    };
    const Case cases[] = {
        {"missing", std::nullopt, never, QByteArray(60, '\0')},
        {"empty", QByteArray(), never, QByteArray(60, '\0')},
        {"7 bytes: the rest of place 1 reads as 0", QByteArray("ABCDEFG"),
         {rec(withNuls("ABCDEFG", 3), 0), {}, {}, {}, {}},
         QByteArray("ABCDEFG").append(QByteArray(53, '\0'))},
        {"59 bytes: the last score loses its high byte", cutE,
         {sortedRead[0], sortedRead[1], sortedRead[2], sortedRead[3], rec("EEEEEEEEEE", 0x34)},
         cutE + QByteArray(1, '\0')},
        {"60 bytes", sorted, sortedRead, sorted},
        {"61 bytes", sorted + "Z", sortedRead, sorted},
        {"1 MiB", sorted + pattern(1 << 20).mid(60), sortedRead, sorted},
        {"damaged names", garbage + "tail", garbageRead, garbageWritten},
        {"not in descending order", table({50, 900, -40, 900, 10}),
         {rec("AAAAAAAAAA", 50), rec("BBBBBBBBBB", 900), rec("CCCCCCCCCC", -40),
          rec("DDDDDDDDDD", 900), rec("EEEEEEEEEE", 10)},
         table({50, 900, -40, 900, 10})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        if (c.before)
            g.writeFile(kFile, *c.before);
        g.start();
        expectRanking(g.fom(), c.read);
        EXPECT_TRUE(g.dialogs.shown.empty());

        // Every place, damaged or not, shows in the ranking box.
        g.fom().mnu3.click();
        ASSERT_EQ(g.dialogs.shown.size(), 1u);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(g.dialogs.shown[0].text.contains(rankingLine(i, c.read[size_t(i)].name, c.read[size_t(i)].score)))
                << i;

        g.fom().requestClose();
        EXPECT_EQ(g.endedWith, std::vector<int>{0});
        const QByteArray before = c.before.value_or(QByteArray());
        const QByteArray after = g.readFile(kFile);
        EXPECT_EQ(after.left(60).toHex().toStdString(), c.head.toHex().toStdString());
        EXPECT_EQ(after.size(), std::max<qsizetype>(60, before.size()));
        EXPECT_TRUE(after.mid(60) == before.mid(60)) << "the bytes after the table stay";
    }
}

// Any bytes at all: each place reads as ten characters and the score its two
// bytes say, and writing the table back and reading it again changes nothing.
TEST(ScoreFile, RandomBytesLoadAndSurviveAWriteBack)
{
    std::mt19937 gen(2024);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        QByteArray before(60 + int(gen() % 40), '\0');
        for (char& c : before)
            c = char(gen() & 0xff);
        Game g;
        g.writeFile(kFile, before);
        g.start();
        std::array<RankRecord, 5> read = g.fom().st.ranking;
        for (int i = 0; i < 5; ++i) {
            const RankRecord& r = read[size_t(i)];
            EXPECT_EQ(r.name.toUcs4().size(), 10) << i;
            EXPECT_EQ(r.name.size(), 10) << i << ": code page 932 has nothing outside the BMP";
            const auto lo = uint8_t(before[i * 12 + 10]), hi = uint8_t(before[i * 12 + 11]);
            EXPECT_EQ(r.score, int16_t(uint16_t(lo | hi << 8))) << i;
        }
        g.fom().requestClose();
        EXPECT_EQ(g.endedWith, std::vector<int>{0});
        const QByteArray after = g.readFile(kFile);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_TRUE(after.mid(60) == before.mid(60));
        for (int i = 0; i < 5; ++i) {
            const RankRecord again = score_record::decode(after.mid(i * 12, 12));
            EXPECT_EQ(again.name, read[size_t(i)].name) << i;
            EXPECT_EQ(again.score, read[size_t(i)].score) << i;
        }
    }
}

// The score file cannot be opened at start-up: the error box names it and
// the reason, the game ends with 1, and nothing is written anywhere.
TEST(ScoreFile, UnopenableAtStartUpEndsTheGame)
{
    struct Case {
        const char* what;
        std::function<void(Game&)> make;
        QString reason;
    };
    const Case cases[] = {
        {"a folder named scr.dat",
         [](Game& g) { QDir(g.dir()).mkdir(kFile); },
         QStringLiteral("同じ名前のフォルダーがあります")},
        {"a link into a folder that does not exist",
         [](Game& g) { QFile::link(g.dir() + QStringLiteral("/gone/scr.dat"), g.file(kFile)); },
         QStringLiteral("ファイルがありません")},
        {"a pipe",
         [](Game& g) { ASSERT_EQ(::mkfifo(QFile::encodeName(g.file(kFile)).constData(), 0644), 0); },
         QStringLiteral("「scr.dat」は普通のファイルではありません（パイプです）。")},
        {"a socket",
         [](Game& g) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr = {};
             addr.sun_family = AF_UNIX;
             const QByteArray path = QFile::encodeName(g.file(kFile));
             ASSERT_LT(size_t(path.size()), sizeof addr.sun_path);
             std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
             ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
             ::close(s);
         },
         QStringLiteral("「scr.dat」は普通のファイルではありません（ソケットです）。")},
        {"a link to itself",
         [](Game& g) { QFile::link(g.file(kFile), g.file(kFile)); },
         QStringLiteral("「scr.dat」を開くことができません（リンクがたどれません）。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        c.make(g);
        g.start();
        expectEndedWithError(g, c.reason);
        EXPECT_FALSE(g.fom().window.isVisible());
        // A later close finds the game over: nothing runs twice.
        g.fom().requestClose();
        EXPECT_EQ(g.endedWith, std::vector<int>{1});
        EXPECT_EQ(boxes(g, ShownBox::Error).size(), 1u);
        EXPECT_FALSE(QFileInfo(g.file(kFile)).isFile());
    }
}

// Every error number the C library may give has a reason of the game's own.
TEST(ScoreFile, EveryErrorHasAJapaneseReason)
{
    for (int err = 1; err < 134; ++err) {
        SCOPED_TRACE(err);
        const QString reason = platform::reasonForError(err);
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(latinLetters(reason, QString()), QString()) << reason.toStdString();
    }
    EXPECT_EQ(platform::reasonForError(ESPIPE), QStringLiteral("途中から読み書きできないファイルです"));
    EXPECT_EQ(platform::reasonForError(EIO), QStringLiteral("ディスクの読み書きに失敗しました"));
    EXPECT_EQ(platform::reasonForError(EPROTO), QStringLiteral("システムのエラー %1 です").arg(EPROTO));
}

// A full disk shows only when the table is written at shutdown; it must not
// pass in silence.
TEST(ScoreFile, DiskFullAtShutdownIsReported)
{
    Game g;
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), g.file(kFile)));
    g.start();
    expectRanking(g.fom(), {});
    g.dialogs.answers.push_back(QStringLiteral("FULL"));
    offer(g, 500);
    g.fom().requestClose();
    expectEndedWithError(g, QStringLiteral("ディスクがいっぱいです"));
    EXPECT_TRUE(boxes(g, ShownBox::Error)[0].text.contains(QStringLiteral("書くことができません")));
    // The close that follows the box does not try again.
    g.fom().requestClose();
    EXPECT_EQ(boxes(g, ShownBox::Error).size(), 1u);
}

// The file is taken away or replaced while the game runs. Taken away, it is
// made again at shutdown with the whole table; replaced (a sync client, a
// restore, an editor that saves by a rename), the file that stands at the
// name then keeps its entries and gains this run's, by the rule of the new
// game, as when another copy of the game has written it.
TEST(ScoreFile, TakenAwayOrReplacedWhileRunningNoEntryIsLost)
{
    const QByteArray start = table({500, 400, 300, 200, 100});
    const QByteArray expected = start.left(24) + record("NEW       ", 350) + start.mid(24, 24);
    const QByteArray other = record("OTHER1    ", 600) + record("OTHER2    ", 340) + record("OTHER3    ", 330)
                             + record("OTHER4    ", 320) + record("OTHER5    ", 310);
    const QByteArray merged = other.left(12) + record("NEW       ", 350) + other.mid(12, 36);
    const auto replaceByRename = [](const QByteArray& bytes) {
        return [bytes](Game& g) {
            g.writeFile("new.dat", bytes);
            ASSERT_TRUE(::rename(QFile::encodeName(g.file("new.dat")).constData(),
                                 QFile::encodeName(g.file(kFile)).constData())
                        == 0);
        };
    };

    struct Case {
        const char* what;
        std::function<void(Game&)> meddle;
        QByteArray after;
    };
    const Case cases[] = {
        {"removed", [](Game& g) { g.removeFile(kFile); }, expected},
        {"moved away", [](Game& g) { QFile::rename(g.file(kFile), g.file("old.dat")); }, expected},
        {"replaced by a rename with other entries", replaceByRename(other + "more"), merged + "more"},
        {"removed and made again with other entries",
         [&](Game& g) {
             g.removeFile(kFile);
             g.writeFile(kFile, other);
         },
         merged},
        {"replaced by a rename with the same bytes", replaceByRename(start), expected},
        {"replaced by a rename with an empty file", replaceByRename(QByteArray()),
         record("NEW       ", 350) + QByteArray(48, '\0')},
        // Scores of 0x7878 each: the new entry finds no place in it.
        {"replaced by a longer file of other bytes",
         [](Game& g) {
             g.removeFile(kFile);
             g.writeFile(kFile, QByteArray(70, 'x'));
         },
         QByteArray(70, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.writeFile(kFile, start);
        g.start();
        c.meddle(g);
        g.dialogs.answers.push_back(QStringLiteral("NEW"));
        offer(g, 350);
        g.fom().requestClose();
        EXPECT_EQ(g.endedWith, std::vector<int>{0});
        EXPECT_TRUE(boxes(g, ShownBox::Error).empty());
        EXPECT_EQ(g.readFile(kFile).toHex().toStdString(), c.after.toHex().toStdString());
    }
    {
        SCOPED_TRACE("moved away: the old file keeps what it had");
        Game g;
        g.writeFile(kFile, start);
        g.start();
        QFile::rename(g.file(kFile), g.file("old.dat"));
        g.fom().requestClose();
        EXPECT_TRUE(g.readFile("old.dat") == start);
        EXPECT_TRUE(g.readFile(kFile) == start);
    }
}

TEST(ScoreFile, ReplacedByAFolderWhileRunningIsReported)
{
    Game g;
    g.writeFile(kFile, table({500, 400, 300, 200, 100}));
    g.start();
    g.removeFile(kFile);
    ASSERT_TRUE(QDir(g.dir()).mkdir(kFile));
    g.fom().requestClose();
    expectEndedWithError(g, QStringLiteral("同じ名前のフォルダーがあります"));
}

// File modes, as they bind a player: root would write through them, so the
// checks run as nobody in a child of their own.
TEST(ScoreFile, ReadOnlyFileEndsTheGameAndKeepsItsBytes)
{
    asOrdinaryUser([] {
        Game g;
        const QByteArray start = table({500, 400, 300, 200, 100});
        g.writeFile(kFile, start);
        ASSERT_TRUE(QFile::setPermissions(g.file(kFile), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        g.start();
        expectEndedWithError(g, QStringLiteral("書き込みが許されていません"));
        EXPECT_TRUE(g.readFile(kFile) == start);
    });
}

TEST(ScoreFile, FolderNotWritable)
{
    asOrdinaryUser([] {
        const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
        const auto writable = readOnly | QFile::WriteOwner;
        {
            SCOPED_TRACE("without a score file: it cannot be made");
            Game g;
            ASSERT_TRUE(QFile::setPermissions(g.dir(), readOnly));
            g.start();
            expectEndedWithError(g, QStringLiteral("書き込みが許されていません"));
            EXPECT_FALSE(QFileInfo::exists(g.file(kFile)));
            QFile::setPermissions(g.dir(), writable);
        }
        {
            SCOPED_TRACE("with a writable score file: the game plays and saves");
            Game g;
            g.writeFile(kFile, table({500, 400, 300, 200, 100}));
            ASSERT_TRUE(QFile::setPermissions(g.dir(), readOnly));
            g.start();
            g.dialogs.answers.push_back(QStringLiteral("NEW"));
            offer(g, 600);
            g.fom().requestClose();
            EXPECT_EQ(g.endedWith, std::vector<int>{0});
            EXPECT_EQ(g.readFile(kFile).left(12).toHex().toStdString(),
                      record("NEW       ", 600).toHex().toStdString());
            QFile::setPermissions(g.dir(), writable);
        }
    });
}

// Root is held back only by an immutable file; where the file system allows
// the mark, the game must meet it as a refusal too.
TEST(ScoreFile, ImmutableFileStopsEvenRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can mark a file immutable";
    Game g;
    const QByteArray start = table({500, 400, 300, 200, 100});
    g.writeFile(kFile, start);
    const QByteArray path = QFile::encodeName(g.file(kFile));
    const int fd = ::open(path.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        ::close(fd);
        GTEST_SKIP() << "no file flags here: " << std::strerror(errno);
    }
    const int plain = flags;
    flags |= FS_IMMUTABLE_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
        ::close(fd);
        GTEST_SKIP() << "cannot mark immutable here: " << std::strerror(errno);
    }
    g.start();
    expectEndedWithError(g, QStringLiteral("書き込みが許されていません"));
    EXPECT_TRUE(g.readFile(kFile) == start);
    ::ioctl(fd, FS_IOC_SETFLAGS, &plain);
    ::close(fd);
}

// Names that another writer left in bytes code page 932 gives no character
// for: this run never changed them, so they go back to the file exactly as
// they came, whether the entry stayed in its place or a new entry moved it
// down. (Were they rewritten as "?", a score file that is a link would damage
// whatever file it points to just by starting and closing the game.)
TEST(ScoreFile, UntouchedEntriesGoBackByteForByte)
{
    struct Pattern {
        const char* what;
        QByteArray name;   // the 10 bytes at place 2
    };
    const Pattern patterns[] = {
        {"0x80", QByteArray("AB\x80" "CDEFGHI", 10)},
        {"0xA0", QByteArray("\xa0" "ABCDEFGHI", 10)},
        {"0xFD 0xFE 0xFF", QByteArray("ABCDEFG\xfd\xfe\xff", 10)},
        {"a lead byte cut off at byte 10", QByteArray("ABCDEFGHI\x82", 10)},
        {"a full-width name cut inside its fifth character", QByteArray("\x83\x7a\x83\x56\x83\x8f\x83\x5e\x83\x20", 10)},
        {"an undefined pair", QByteArray("\x81\x00" "ABCDEFGH", 10)},
        {"a trail byte out of range", QByteArray("\x81\x7f" "ABCDEFGH", 10)},
        {"an unassigned double-byte code", QByteArray("\x85\x40" "ABCDEFGH", 10)},
        {"a code stood for twice (NEC and IBM)", QByteArray("\xed\x40\xfa\x5c" "ABCDEF", 10)},
        {"ten bytes 0xFF", QByteArray(10, '\xff')},
        {"NULs after a name", QByteArray("AB\0\0\0\0\0\0\0\0", 10)},
    };
    struct Change {
        const char* what;
        int16_t distance;   // offered to the table; 0: no entry
        int damagedAt;      // where the damaged record is afterwards (from 0)
    };
    const Change changes[] = {
        {"no entry", 0, 2},
        {"an entry above it", 450, 3},
        {"an entry at its place", 300, 3},
        {"an entry below it", 150, 2},
    };
    for (const Pattern& p : patterns) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(p.what) + ", " + c.what);
            const QByteArray damaged = record(p.name, 300);
            const QByteArray before = table({500, 400, 300, 200, 100}).left(24) + damaged
                                      + table({500, 400, 300, 200, 100}).mid(36) + "tail";
            Game g;
            g.writeFile(kFile, before);
            g.start();
            if (c.distance > 0) {
                g.dialogs.answers.push_back(QStringLiteral("NEW"));
                offer(g, c.distance);
            }
            g.fom().requestClose();
            EXPECT_EQ(g.endedWith, std::vector<int>{0});
            const QByteArray after = g.readFile(kFile);
            ASSERT_EQ(after.size(), before.size());
            EXPECT_EQ(after.mid(c.damagedAt * 12, 12).toHex().toStdString(), damaged.toHex().toStdString());
            if (c.distance == 0)
                EXPECT_EQ(after.toHex().toStdString(), before.toHex().toStdString());
            else
                EXPECT_TRUE(after.contains(record("NEW       ", c.distance)));
        }
    }
}

// A name from the file that is then changed in memory is written from its
// characters: the bytes it was read from do not come back with it. Nor does
// a new entry take the bytes of the one it moved down, even with a name
// typed to read the same.
TEST(ScoreFile, AChangedNameIsWrittenFromItsCharacters)
{
    const QByteArray odd = record(QByteArray("AB\x80" "CDEFGHI", 10), 300);
    {
        SCOPED_TRACE("changed in memory");
        Game g;
        g.writeFile(kFile, odd);
        g.start();
        ASSERT_EQ(g.fom().st.ranking[0].name, QStringLiteral("AB?CDEFGHI"));
        g.fom().st.ranking[0].name = QStringLiteral("XY?CDEFGHI");
        g.fom().requestClose();
        EXPECT_EQ(g.readFile(kFile).left(12).toHex().toStdString(),
                  record("XY?CDEFGHI", 300).toHex().toStdString());
    }
    {
        SCOPED_TRACE("a new entry typed as the old one reads");
        Game g;
        g.writeFile(kFile, odd);
        g.start();
        g.dialogs.answers.push_back(QStringLiteral("AB?CDEFGHI"));
        offer(g, 300);
        g.fom().requestClose();
        EXPECT_EQ(g.readFile(kFile).left(24).toHex().toStdString(),
                  (record("AB?CDEFGHI", 300) + odd).toHex().toStdString());
    }
}

namespace {

// The score file's lock as another program holds it, through a file
// description of its own.
class OtherHolder {
public:
    explicit OtherHolder(const QString& path) : path_(QFile::encodeName(path)) {}
    ~OtherHolder() { letGo(); }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;
    void take(int how)
    {
        fd_ = ::open(path_.constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
        ASSERT_EQ(::flock(fd_, how | LOCK_NB), 0);
    }
    void letGo()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // Whether a third program could take the lock `how` now: false while
    // the game (or the holder) holds a lock that stands in its way.
    bool freeFor(int how) const
    {
        const int fd = ::open(path_.constData(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        const bool free = ::flock(fd, how | LOCK_NB) == 0;
        ::close(fd);
        return free;
    }

private:
    QByteArray path_;
    int fd_ = -1;
};

} // namespace

// Another program holds the lock alone when the game starts. The game tries
// again after each wait while its patience lasts: when the lock comes free
// it reads under it; when the patience ends it reads the table without it.
TEST(ScoreFileLock, AtStartUpTheWaitEndsWhenThePatienceDoes)
{
    struct Case {
        const char* what;
        bool held;
        int letGoAfter;        // waits before the other program lets go; 0: never
        int waits;             // waits the game makes
        bool lockedAtTheRead;  // whether the game holds its lock while it reads
    };
    const Case cases[] = {
        {"nobody holds it", false, 0, 0, true},
        {"let go during the wait", true, 2, 2, true},
        {"held for good", true, 0, 5, false},
    };
    const QByteArray start = table({500, 400, 300, 200, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.writeFile(kFile, start);
        OtherHolder other(g.file(kFile));
        if (c.held)
            other.take(LOCK_EX);
        int waits = 0;
        g.setUpScoreFile = [&](platform::RecordFile& f) {
            f.lockWait = [&] {
                ++waits;
                if (waits == c.letGoAfter)
                    other.letGo();
                return waits < 5;   // five waits, then no more
            };
        };
        std::optional<bool> lockedAtRead;
        g.onJournal = [&](const QString& e) {
            if (e == "file read 1" && !lockedAtRead) {
                other.letGo();
                lockedAtRead = !other.freeFor(LOCK_EX);
            }
        };
        g.start();
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(lockedAtRead, c.lockedAtTheRead);
        EXPECT_TRUE(g.fom().window.isVisible());
        EXPECT_EQ(scores(g.fom()), (std::vector<int16_t>{500, 400, 300, 200, 100}));
        EXPECT_TRUE(g.dialogs.shown.empty());
    }
}

// At the close another program holds the lock (shared or alone) and has
// written an entry of its own. The game waits while its patience lasts; a
// lock let go meanwhile is taken and the table written into what the file
// holds then. A lock kept through the wait is never written over: the
// player is asked whether to wait again or to end without the run's entry,
// and without a box to ask in (a quit signal, an exit()) the entry is left
// out at once. Standard error names an entry left out; the file keeps all
// it held either way.
TEST(ScoreFileLock, AtTheCloseALockKeptByAnotherIsNeverWrittenOver)
{
    enum class End { Close, CloseThenSignal, Signal, Exit };
    struct Case {
        const char* what;
        int how;                         // the other program's lock
        int letGoAfter;                  // waits before it lets go; 0: never
        std::vector<bool> answers;       // the player's answers to the question
        End end;
        bool entry;                      // whether the run makes an entry
        int waits;
        int questions;
        bool written;                    // with the game's entry, under the lock
    };
    const Case cases[] = {
        {"shared, let go during the wait", LOCK_SH, 1, {}, End::Close, true, 1, 0, true},
        {"alone, let go during the wait", LOCK_EX, 2, {}, End::Close, true, 2, 0, true},
        {"shared, kept, the player ends without it", LOCK_SH, 0, {false}, End::Close, true, 3, 1, false},
        {"alone, kept, the player ends without it", LOCK_EX, 0, {false}, End::Close, true, 3, 1, false},
        {"kept, the player waits again, let go then", LOCK_EX, 4, {true}, End::Close, true, 4, 1, true},
        {"kept, the player waits twice, kept for good", LOCK_EX, 0, {true, true, false}, End::Close, true, 9, 3, false},
        {"kept, a quit signal while the question is open", LOCK_EX, 0, {true}, End::CloseThenSignal, true, 3, 1,
         false},
        {"kept, the close comes from a quit signal", LOCK_EX, 0, {true}, End::Signal, true, 3, 0, false},
        {"kept, a library calls exit()", LOCK_EX, 0, {true}, End::Exit, true, 3, 0, false},
        {"kept, no entry of this run to keep", LOCK_EX, 0, {true}, End::Close, false, 3, 0, false},
    };
    const QByteArray start = table({500, 400, 300, 200, 100}) + "tail";
    const QByteArray theirs = record("OTHER     ", 450) + start.mid(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.writeFile(kFile, start);
        OtherHolder other(g.file(kFile));
        int waits = 0;
        g.setUpScoreFile = [&](platform::RecordFile& f) {
            f.lockWait = [&] {
                ++waits;
                if (waits == c.letGoAfter)
                    other.letGo();
                return waits % 3 != 0;   // three waits, then the patience ends
            };
        };
        g.start();
        ASSERT_EQ(waits, 0);
        if (c.entry) {
            g.dialogs.answers.push_back(QStringLiteral("NEW"));
            offer(g, 350);
        }
        other.take(c.how);
        {
            QFile f(g.file(kFile));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write(record("OTHER     ", 450));
        }
        g.dialogs.againAnswers.assign(c.answers.begin(), c.answers.end());
        if (c.end == End::CloseThenSignal)
            g.dialogs.whileOpen = [&](const ShownBox& box) {
                if (box.kind == ShownBox::Question)
                    g.fom().quitSignalled();
            };
        std::optional<bool> lockedAtWrite;
        g.onJournal = [&](const QString& e) {
            if (e == "file write 1") {
                other.letGo();
                lockedAtWrite = !other.freeFor(LOCK_SH);
            }
        };
        switch (c.end) {
        case End::Close:
        case End::CloseThenSignal: g.fom().requestClose(); break;
        case End::Signal: g.fom().quitSignalled(); break;
        case End::Exit: g.fom().saveBeforeExit(); break;
        }
        EXPECT_EQ(waits, c.waits);
        const std::vector<ShownBox> questions = boxes(g, ShownBox::Question);
        ASSERT_EQ(int(questions.size()), c.questions);
        for (const ShownBox& q : questions) {
            EXPECT_EQ(q.title, QStringLiteral("ホシワタリ"));
            EXPECT_EQ(q.text, QStringLiteral("スコアファイル「scr.dat」を保存できません（ほかのプログラムが使っています）。\r\n"
                                             "この回の記録: NEW(350)\r\n\r\n"
                                             "「待つ」で、そのプログラムがファイルを使い終わるのをもう一度待ちます。"
                                             "「保存せずに終了」で、この回の記録を残さずに終了します（ファイルにある記録は消えません）。"));
            // As a screen reader is given it: in kana where it shows kanji.
            EXPECT_EQ(q.spoken.text, QStringLiteral("スコアファイル「scr.dat」をほぞんできません（ほかのプログラムがつかっています）。\n"
                                                    "このかいのきろく: NEW(350)\n\n"
                                                    "「まつ」で、そのプログラムがファイルをつかいおわるのをもういちどまちます。"
                                                    "「ほぞんせずにしゅうりょう」で、このかいのきろくをのこさずにしゅうりょうします（ファイルにあるきろくはきえません）。"));
            EXPECT_EQ(q.spoken.again, QStringLiteral("まつ"));
            EXPECT_EQ(q.spoken.giveUp, QStringLiteral("ほぞんせずにしゅうりょう"));
        }
        for (const auto& [again, giveUp] : g.dialogs.questionButtons) {
            EXPECT_EQ(again, QStringLiteral("待つ"));
            EXPECT_EQ(giveUp, QStringLiteral("保存せずに終了"));
        }
        EXPECT_TRUE(boxes(g, ShownBox::Error).empty());
        if (c.end != End::Exit) {
            EXPECT_EQ(g.endedWith, std::vector<int>{0});
        }
        if (c.written) {
            EXPECT_EQ(lockedAtWrite, true);
            EXPECT_EQ(g.readFile(kFile).toHex().toStdString(),
                      (record("OTHER     ", 450) + start.mid(12, 12) + record("NEW       ", 350) + start.mid(24, 24)
                       + "tail")
                          .toHex()
                          .toStdString());
            EXPECT_TRUE(g.errorLines.empty());
        } else {
            EXPECT_EQ(lockedAtWrite, std::nullopt) << "written over the other program's lock";
            EXPECT_EQ(g.readFile(kFile).toHex().toStdString(), theirs.toHex().toStdString());
            const std::vector<QString> said =
                c.entry ? std::vector<QString>{QStringLiteral("hoshiwatari: スコアファイル「") + g.file(kFile)
                                               + QStringLiteral("」を保存できません（ほかのプログラムが使っています）。"
                                                                "この回の記録 NEW(350) は保存されていません。")}
                        : std::vector<QString>{};
            EXPECT_EQ(g.errorLines, said);
        }
    }
}

namespace {

// The disk under the save, call by call: each step writes at most `bytes`
// of what it is given (-1: all of it) or fails with `err`. Calls after the
// last step go to the disk as they are.
struct DiskStep {
    int bytes = -1;
    int err = 0;
};

void putFaults(platform::RecordFile& f, std::deque<DiskStep>& writes, int fsyncErr)
{
    f.calls.pwrite = [&writes](int fd, const void* data, size_t size, off_t at) -> ssize_t {
        if (writes.empty())
            return ::pwrite(fd, data, size, at);
        const DiskStep step = writes.front();
        writes.pop_front();
        if (step.err != 0) {
            errno = step.err;
            return -1;
        }
        return ::pwrite(fd, data, step.bytes < 0 ? size : std::min(size, size_t(step.bytes)), at);
    };
    f.calls.fsync = [fsyncErr](int fd) {
        if (fsyncErr == 0)
            return ::fsync(fd);
        errno = fsyncErr;
        return -1;
    };
}

ino_t inode(const QString& path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_ino;
}

} // namespace

// The disk fails under the save, or takes the table in pieces: the file
// holds the whole old table or the whole new one, never a mix that loses an
// entry, and the box says which it is. The file stays the same file.
TEST(ScoreFileSave, AFailingDiskLeavesAWholeTableAndTheBoxSaysWhich)
{
    const QByteArray old = table({500, 400, 300, 200, 100}) + "tail";
    // NEW takes place 0; every old place moves down one and E is dropped.
    const QByteArray made = record("NEW       ", 600) + old.left(48) + "tail";
    const QString notWritten = QStringLiteral("スコアファイル「scr.dat」を書くことができません（%1）。");
    const QString asBefore = QStringLiteral("ファイルの中身は書く前のままです。");
    struct Case {
        const char* what;
        QByteArray before;
        std::deque<DiskStep> writes;
        int fsyncErr;
        QByteArray after;
        QString box;   // empty: no box, the game ends with 0
    };
    const Case cases[] = {
        {"the write fails at once", old, {{-1, EIO}}, 0, old,
         notWritten.arg(QStringLiteral("ディスクの読み書きに失敗しました")) + asBefore},
        {"two records out, then the disk fails: the old ones are put back", old, {{24, 0}, {-1, EIO}}, 0, old,
         notWritten.arg(QStringLiteral("ディスクの読み書きに失敗しました")) + asBefore},
        {"a short count, then the rest goes out", old, {{24, 0}}, 0, made, {}},
        {"one byte at a time", old, std::deque<DiskStep>(60, DiskStep{1, 0}), 0, made, {}},
        {"a signal, then the write", old, {{-1, EINTR}, {-1, EINTR}}, 0, made, {}},
        {"a shorter file: put back to its length", old.left(12), {{24, 0}, {-1, ENOSPC}}, 0, old.left(12),
         notWritten.arg(QStringLiteral("ディスクがいっぱいです")) + asBefore},
        {"the disk fills halfway and nothing can be put back", old, {{24, 0}, {-1, ENOSPC}, {-1, ENOSPC}}, 0,
         made.left(24) + old.mid(24),
         notWritten.arg(QStringLiteral("ディスクがいっぱいです"))
             + QStringLiteral("ファイルの中身は途中まで書き換わっています。")},
        {"written, but the disk fails to keep it", old, {}, EIO, made,
         QStringLiteral("スコアファイル「scr.dat」を保存できません（ディスクの読み書きに失敗しました）。"
                        "ファイルの中身は新しいランキングですが、ディスクに届いたかどうか分かりません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.writeFile(kFile, c.before);
        const ino_t was = inode(g.file(kFile));
        std::deque<DiskStep> writes;
        g.setUpScoreFile = [&](platform::RecordFile& f) { putFaults(f, writes, c.fsyncErr); };
        g.start();
        g.dialogs.answers.push_back(QStringLiteral("NEW"));
        offer(g, 600);
        writes = c.writes;
        g.fom().requestClose();
        EXPECT_EQ(g.readFile(kFile).toHex().toStdString(), c.after.toHex().toStdString());
        EXPECT_EQ(inode(g.file(kFile)), was);
        if (c.box.isEmpty()) {
            EXPECT_EQ(g.endedWith, std::vector<int>{0});
            EXPECT_TRUE(boxes(g, ShownBox::Error).empty());
        } else {
            expectEndedWithError(g, c.box);
        }
        EXPECT_TRUE(writes.empty()) << "every step of the disk was met";
    }
}
