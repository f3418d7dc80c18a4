// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Story pictures that are missing, empty, damaged or lie about their size:
// each ends the game with a box naming the file, after the table is saved,
// and none of them may crash, hang or reserve gigabytes.

#include "robust_support.h"
#include "platform/window/controls.h"
#include "platform/session/game_error.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <optional>

using namespace robust;
using testing_support::Game;
using testing_support::ShownBox;

namespace {

// Far more than a picture of the game's size could take, far less than a
// gigabyte.
constexpr long kMostGrowthKiB = 300 * 1024;

struct BadPicture {
    const char* what;
    std::function<void(const QString& path)> make;
    const char* says;   // what the error text says about the file
};

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::function<void(const QString&)> contents(QByteArray bytes)
{
    return [bytes](const QString& path) { writeBytes(path, bytes); };
}

// A BMP whose info header gives its own length as 0. The image reader takes
// it for the old kind of header, with 16-bit sizes, a negative height meaning
// rows stored top first; the 32-bit fields read as a Windows header would
// claim something else entirely.
QByteArray zeroLengthHeaderBmp(int16_t width, int16_t height, uint16_t bits)
{
    QByteArray b("BM");
    const auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(char(v >> (8 * i) & 0xff));
    };
    put(0, 4);    // the file's size, unchecked
    put(0, 4);    // reserved
    put(26, 4);   // the pixels would follow the header
    put(0, 4);    // the info header's own length
    put(uint16_t(width), 2);
    put(uint16_t(height), 2);
    put(1, 2);    // planes
    put(bits, 2);
    return b + QByteArray(8, '\0');
}

// Files that the reader would decode at a size no picture has, with the
// size it would decode them at.
struct OversizedPicture {
    const char* what;
    QByteArray bytes;
    const char* says;
};

const std::vector<OversizedPicture>& oversizedPictures()
{
    static const std::vector<OversizedPicture> cases = {
        {"29 bytes read as 2048 x 32512 at 1 bit",
         QByteArray::fromBase64("Qk0kAAAAAAAAAAAAJFkAAAAAAAgAgQEAAQAAAAA="), "の大きさが異常です（2048 × 32512）"},
        {"27 bytes read as 8 x 20987", QByteArray::fromBase64("Qk0kAACwAAABAE9CAAAAAAAACAAFrgEAAQAA"),
         "の大きさが異常です（8 × 20987）"},
        {"41 bytes read as 32767 x 1",
         QByteArray::fromBase64("Qk1GAAAAAAAAAAAAAAAAAAAA/3///wEAGAAAAAIQAABDQ0P/AAD/AAA="),
         "の大きさが異常です（32767 × 1）"},
        {"43 bytes read as 1 x 32768",
         QByteArray::fromBase64("Qk0/AAAANgAAKAAAAQAAAAAAAQAAgAEAAQAAAAAAAQAAAQAYAAAAACgAAA=="),
         "の大きさが異常です（1 × 32768）"},
        // Decoded, this one would take 2048 * 32512 * 4 bytes, 254 MiB.
        {"34 bytes read as 2048 x 32512 at 24 bits", zeroLengthHeaderBmp(2048, -32512, 24),
         "の大きさが異常です（2048 × 32512）"},
        {"34 bytes read as 16385 x 2 at 24 bits", zeroLengthHeaderBmp(16385, 2, 24),
         "の大きさが異常です（16385 × 2）"},
    };
    return cases;
}

const std::vector<BadPicture>& badPictures()
{
    static std::vector<BadPicture> cases = {
        {"missing", [](const QString& p) { QFile::remove(p); }, "が見つかりません"},
        {"a folder", [](const QString& p) { QFile::remove(p); QDir().mkdir(p); }, "はファイルではありません（フォルダーです）"},
        {"empty", contents({}), "を読み込めません"},
        {"garbage", contents(QByteArray(4000, '\x5a')), "を読み込めません"},
        {"only the file header of a BMP", contents(realBmp(64, 64).left(14)), "を読み込めません"},
        {"a BMP cut in its pixels", contents(realBmp(64, 64).left(54 + 64 * 3 * 10)), "が途中で切れています"},
        {"a BMP one byte short", contents(realBmp(64, 64).chopped(1)), "が途中で切れています"},
        // A size no picture can have is named as such, not as a file cut short.
        {"a BMP claiming 100000 x 100000", contents(bmpClaiming(100000, 100000, 24, 0, 64)), "の大きさが異常です"},
        {"a BMP claiming 100000 x -100000 (top-down)", contents(bmpClaiming(100000, -100000, 24, 0, 64)),
         "の大きさが異常です"},
        {"a BMP claiming 60000 x 60000", contents(bmpClaiming(60000, 60000, 24, 0, 1000)),
         "の大きさが異常です（60000 × 60000）"},
        {"a BMP claiming 16385 x 1", contents(bmpClaiming(16385, 1, 24, 0, 64)), "の大きさが異常です（16385 × 1）"},
        {"a pipe", [](const QString& p) { QFile::remove(p); ::mkfifo(QFile::encodeName(p).constData(), 0644); },
         "は普通のファイルではありません（パイプです）"},
        {"a link to a device", [](const QString& p) { QFile::remove(p); QFile::link("/dev/zero", p); },
         "は普通のファイルではありません（装置です）"},
        {"a BMP claiming 16384 x 16384 at 32 bits", contents(bmpClaiming(16384, 16384, 32, 0, 64)),
         "が途中で切れています"},
        {"a top-down BMP claiming 5701634 x 2", contents(bmpClaiming(5701634, -2, 24, 0, 64)), "の大きさが異常です"},
        {"a whole BMP 20000 x 1", contents(bmpClaiming(20000, 1, 24, 0, 60000)), "の大きさが異常です"},
        {"an RLE8 BMP claiming 16384 x 16384", contents(bmpClaiming(16384, 16384, 8, 1, 64)), "を読み込めません"},
        {"a BMP claiming a negative width", contents(bmpClaiming(-64, 64, 24, 0, 64)), "を読み込めません"},
        {"a PNG under the BMP's name claiming 100000 x 100000", contents(pngClaiming(100000, 100000)),
         "の大きさが異常です"},
        {"a PNG claiming 16000 x 16000", contents(pngClaiming(16000, 16000)), "を読み込めません"},
        {"a PNG cut in its pixels", contents(realPng(64, 64).left(60)), "を読み込めません"},
    };
    static const bool withOversized = [] {
        for (const OversizedPicture& o : oversizedPictures())
            cases.push_back({o.what, contents(o.bytes), o.says});
        return true;
    }();
    (void)withOversized;
    return cases;
}

} // namespace

// The loader itself: a GameError that names the file, and no allocation
// anywhere near what the header claims.
TEST(Picture, LoaderRefusesEveryBadFile)
{
    for (const BadPicture& c : badPictures()) {
        SCOPED_TRACE(c.what);
        Game g;   // only for its folder
        const QString path = g.file("open0.bmp");
        c.make(path);
        const long before = virtualKiB();
        try {
            platform::loadPicture(path);
            ADD_FAILURE() << "loaded";
        } catch (const platform::GameError& e) {
            const QString what = QString::fromUtf8(e.what());
            EXPECT_TRUE(what.contains(QStringLiteral("「open0.bmp」") + QString::fromUtf8(c.says))) << e.what();
            EXPECT_EQ(latinLetters(what, "open0.bmp"), QString()) << e.what();
            EXPECT_EQ(e.file(), path);
        }
        EXPECT_LT(virtualPeakKiB() - before, kMostGrowthKiB);
    }
}

// The size rule is judged before the reader allocates the pixels: refusing
// any of these costs next to nothing, although decoding the largest would
// take a quarter of a gigabyte. (Each test runs in a process of its own, so
// the peak is this test's.)
TEST(Picture, OversizedPictureIsRefusedBeforeItsPixelsAreAllocated)
{
    constexpr long kMostKiB = 32 * 1024;
    Game g;   // only for its folder
    const QString path = g.file("open0.bmp");
    for (const OversizedPicture& c : oversizedPictures()) {
        SCOPED_TRACE(c.what);
        writeBytes(path, c.bytes);
        const long before = virtualKiB();
        EXPECT_THROW(platform::loadPicture(path), platform::GameError);
        EXPECT_LT(virtualPeakKiB() - before, kMostKiB);
    }
}

TEST(Picture, LoaderReadsAGoodPictureOfAnyKindItKnows)
{
    Game g;
    for (auto [name, bytes] : {std::pair{"a.bmp", realBmp(3, 2)}, std::pair{"b.bmp", realPng(3, 2)}}) {
        SCOPED_TRACE(name);
        writeBytes(g.file(name), bytes);
        EXPECT_EQ(platform::loadPicture(g.file(name)).size(), QSize(3, 2));
    }
}

// In the game: the first picture at the title, the story's first page, the
// ending's first page. The table, with the entry of a flight just offered,
// is written before the box.
TEST(Picture, BadStoryPictureEndsTheGameAfterSavingTheTable)
{
    struct Where {
        const char* file;
        std::function<void(Game&)> reach;
    };
    const Where places[] = {
        {"stt.bmp",
         [](Game& g) {
             g.dialogs.answers.push_back(QStringLiteral("KEPT"));
             offer(g, 500);   // the new game shows the title picture after the entry
         }},
        {"open0.bmp",
         [](Game& g) {
             g.dialogs.answers.push_back(QStringLiteral("KEPT"));
             offer(g, 500);
             g.clickLabel();
         }},
        {"end0.bmp",
         [](Game& g) {
             g.dialogs.answers.push_back(QStringLiteral("KEPT"));
             offer(g, 500);
             g.startFlight();
             g.fom().st.distance = 29;
             for (int i = 0; i < 2; ++i)
                 g.clickHero();   // the second beat reaches the goal of 30
         }},
    };
    for (const Where& w : places) {
        for (const BadPicture& c : badPictures()) {
            SCOPED_TRACE(std::string(w.file) + ": " + c.what);
            Game g;
            g.start();
            c.make(g.file(w.file));
            const long before = virtualKiB();
            w.reach(g);
            EXPECT_LT(virtualPeakKiB() - before, kMostGrowthKiB);

            const auto errors = boxes(g, ShownBox::Error);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(errors[0].text.contains(QStringLiteral("「") + w.file + QStringLiteral("」") + QString::fromUtf8(c.says)))
                << errors[0].text.toStdString();
            EXPECT_TRUE(errors[0].text.contains(g.file(w.file)));
            EXPECT_EQ(g.endedWith, std::vector<int>{1});
            EXPECT_EQ(g.readFile("scr.dat").toHex().toStdString(),
                      (record("KEPT      ", 500) + QByteArray(48, '\0')).toHex().toStdString());
            // Nothing after the failure runs: no tick, click or close does anything.
            const auto scene = g.fom().st.scene;
            g.clock.advance(5000);
            g.clickLabel();
            g.fom().requestClose();
            EXPECT_EQ(g.fom().st.scene, scene);
            EXPECT_EQ(g.endedWith, std::vector<int>{1});
            EXPECT_EQ(g.dialogs.shown.size(), 2u) << "the name prompt and the error box only";
        }
    }
}

// A picture the player may not read, checked as nobody (root reads anything).
TEST(Picture, UnreadablePictureEndsTheGame)
{
    asOrdinaryUser([] {
        Game g;
        g.start();
        ASSERT_TRUE(QFile::setPermissions(g.file("open0.bmp"), QFileDevice::Permissions()));
        g.clickLabel();
        const auto errors = boxes(g, ShownBox::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].text.contains(QStringLiteral("「open0.bmp」を開けません（読むことが許されていません）")))
            << errors[0].text.toStdString();
        EXPECT_EQ(g.endedWith, std::vector<int>{1});
        EXPECT_EQ(g.readFile("scr.dat").size(), 60);
    });
}
