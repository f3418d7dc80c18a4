// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Story pictures read at the size they are shown: the pixels must be the
// file's own, shrinking must average, growing must blend, and a page must not
// cost a full decode's memory.

#include "platform/window/canvas.h"
#include "platform/window/controls.h"
#include "platform/session/game_error.h"
#include "platform/window/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

using platform::Picture;
using platform::picture_detail::BmpLayout;

namespace {

void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xff)).append(char(v >> 8 & 0xff));
}

void put32(QByteArray& b, qint64 v)
{
    put16(b, int(v & 0xffff));
    put16(b, int(v >> 16 & 0xffff));
}

// A 24-bit uncompressed BMP of `img` with the given header size, row order
// and unused bytes between the header and the pixels.
QByteArray plainBmp(const QImage& img, bool topDown, int headerSize = 40, int gap = 0)
{
    const int w = img.width(), h = img.height();
    const int rowBytes = (w * 3 + 3) & ~3;
    const int pixelsAt = 14 + headerSize + gap;
    QByteArray b("BM");
    put32(b, pixelsAt + qint64(rowBytes) * h);
    put32(b, 0);
    put32(b, pixelsAt);
    put32(b, headerSize);
    put32(b, w);
    put32(b, topDown ? -h : h);
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, qint64(rowBytes) * h);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    b.append(QByteArray(headerSize - 40 + gap, '\0'));
    for (int fileRow = 0; fileRow < h; ++fileRow) {
        const int y = topDown ? fileRow : h - 1 - fileRow;
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
        b.append(QByteArray(rowBytes - w * 3, '\0'));
    }
    return b;
}

// Every pixel different from its neighbours, so that a row or a column out
// of place shows.
QImage noise(int w, int h, unsigned seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            img.setPixel(x, y, 0xff000000u | (seed >> 8 & 0xffffff));
        }
    return img;
}

// Soft shapes, like a painted page: what the stretch is for.
QImage painting(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(20, 24, 90));
    sky.setColorAt(1, QColor(240, 200, 120));
    p.fillRect(img.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(250, 250, 210));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.3, h * 0.4), w * 0.2, h * 0.15);
    p.setBrush(QColor(30, 90, 40));
    p.drawRect(QRectF(0, h * 0.75, w, h * 0.25));
    return img;
}

class Files {
public:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

private:
    QTemporaryDir dir_;
};

// How far two images of one size lie apart, channel by channel: the
// largest difference and the mean one.
struct Difference {
    int most = 0;
    double mean = 0;
};

Difference difference(const QImage& a, const QImage& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int c : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) {
                d.most = std::max(d.most, c);
                d.mean += c;
            }
        }
    d.mean /= 3.0 * a.width() * a.height();
    return d;
}

} // namespace

// At its own size a plain BMP comes out exactly as the image reader decodes
// it, whatever its row order, padding, header or gap before the pixels.
TEST(PlainBmp, ReadsTheSamePixelsAsTheImageReader)
{
    struct Case {
        int w, h;
        bool topDown;
        int headerSize, gap;
    };
    const Case cases[] = {
        {1, 1, false, 40, 0},     {3, 2, false, 40, 0},   {5, 7, true, 40, 0},    {6, 4, false, 108, 0},
        {7, 3, true, 124, 16},    {4, 9, false, 40, 3},
        // Rows wide enough that the file is read in several blocks.
        {16384, 13, false, 40, 0}, {16383, 11, true, 40, 0},
    };
    Files files;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << (c.topDown ? " top-down" : " bottom-up")
                                        << ", header " << c.headerSize << ", gap " << c.gap);
        const QImage pixels = noise(c.w, c.h, unsigned(c.w * 31 + c.h));
        const QString path = files.write(QStringLiteral("p.bmp"), plainBmp(pixels, c.topDown, c.headerSize, c.gap));
        const QImage decoded = QImageReader(path).read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(decoded, pixels) << "the encoder itself is wrong";
        const Picture picture = platform::loadPicture(path);
        EXPECT_EQ(picture.size(), QSize(c.w, c.h));
        EXPECT_EQ(picture.toImage(), decoded);
    }
}

// Stretched straight from the file, a picture looks as Qt's own smooth
// scaling of the decoded picture would: shrunk, grown, or both at once.
TEST(PlainBmp, StretchesLikeQtsSmoothScaling)
{
    struct Case {
        QSize from, to;
    };
    const Case cases[] = {
        {{1120, 1024}, {382, 345}},   // a story page in a 384-pixel window
        {{1120, 1024}, {1078, 1056}}, // at 4K: narrower and taller
        {{97, 61}, {40, 33}},         // shrunk by no whole factor
        {{40, 30}, {97, 61}},         // grown
        {{100, 20}, {37, 50}},        // narrower and taller
    };
    Files files;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.width() << "x" << c.from.height() << " to " << c.to.width()
                                        << "x" << c.to.height());
        const QImage page = painting(c.from.width(), c.from.height());
        const QString path = files.write(QStringLiteral("page.bmp"), plainBmp(page, false));
        const QImage ours = platform::loadPicture(path).scaled(c.to);
        ASSERT_EQ(ours.size(), c.to);
        EXPECT_EQ(ours.format(), QImage::Format_RGB32);
        const QImage qts = page.scaled(c.to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Difference apart = difference(ours, qts);
        EXPECT_LE(apart.most, 4);
        EXPECT_LE(apart.mean, 0.75);
    }
}

// Shrinking averages every pixel it covers: a checkerboard of single pixels
// halved is an even grey, never a pattern of picked pixels.
TEST(PlainBmp, ShrinkingAveragesEveryPixel)
{
    QImage board(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    Files files;
    const Picture picture = platform::loadPicture(files.write(QStringLiteral("board.bmp"), plainBmp(board, false)));
    for (const QSize to : {QSize(32, 24), QSize(21, 16)}) {
        const QImage shrunk = picture.scaled(to);
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x)
                ASSERT_NEAR(qGray(shrunk.pixel(x, y)), 128, 16) << to.width() << ": " << x << "," << y;
    }
}

// A page is read at the size it is shown: loading it takes no picture's
// worth of memory, and showing it a window's worth, not the 4.6 MB of the
// whole 1120 x 1024 page.
#ifndef __SANITIZE_ADDRESS__
TEST(PlainBmp, AStoryPageCostsOnlyTheSizeItIsShownAt)
{
    Files files;
    const QString path = files.write(QStringLiteral("stt.bmp"), plainBmp(painting(1120, 1024), false));
    const auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return qint64(m.uordblks + m.hblkhd);
    };
    qint64 before = inUse();
    const Picture picture = platform::loadPicture(path);
    EXPECT_LT(inUse() - before, 64 * 1024);
    before = inUse();
    const QImage shown = picture.scaled(QSize(382, 345));
    EXPECT_LT(inUse() - before, 382 * 345 * 4 + 64 * 1024);
}
#endif

// A file cut short after it was loaded cannot be read at a new size; the
// canvas then stretches what it showed last rather than show nothing.
TEST(PlainBmp, AFileCutShortLaterKeepsItsLastLook)
{
    Files files;
    const QString path = files.write(QStringLiteral("open0.bmp"), plainBmp(painting(200, 160), false));
    platform::Canvas canvas;
    platform::Image page;
    page.setPicture(platform::loadPicture(path));
    page.move(0, 0, 100, 100);
    canvas.add(page);
    const auto paint = [&](QSize size) {
        QImage out(size, QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        canvas.paintScene(p, size);
        return out;
    };
    const QImage before = paint(QSize(100, 80));
    ASSERT_TRUE(QFile::resize(path, 600));
    EXPECT_TRUE(page.picture().scaled(QSize(50, 40)).isNull());
    const QImage after = paint(QSize(50, 40));
    EXPECT_LE(difference(after, before.scaled(50, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)).mean, 3.0);
}

// The loader hands back a decoded picture for everything else it reads.
TEST(Picture, OtherFormatsAreDecodedWhole)
{
    Files files;
    const QImage pixels = noise(9, 5, 7);
    QImage indexed = pixels.convertToFormat(QImage::Format_Indexed8);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pixels.save(&buffer, "PNG");
    }
    QByteArray bmp8;
    {
        QBuffer buffer(&bmp8);
        buffer.open(QIODevice::WriteOnly);
        indexed.save(&buffer, "BMP");
    }
    for (auto [name, bytes, expected] : {std::tuple{"a.bmp", png, pixels},
                                         std::tuple{"b.bmp", bmp8, indexed.convertToFormat(QImage::Format_RGB32)}}) {
        SCOPED_TRACE(name);
        const QString path = files.write(QString::fromLatin1(name), bytes);
        const Picture picture = platform::loadPicture(path);
        QFile::remove(path);
        EXPECT_EQ(picture.toImage(), expected);
    }
}

// Files whose info header gives its own length as 0: the reader takes such a
// header for the old kind, with 16-bit sizes and a negative height for rows
// stored top first, so what it would decode is not what the 32-bit fields
// claim. The size rule holds for what it would decode, and the box names it.
TEST(Picture, ASizeNoPictureHasIsNamedAsTheReaderWouldDecodeIt)
{
    struct Case {
        const char* base64;
        const char* says;
    };
    const Case cases[] = {
        {"Qk0kAAAAAAAAAAAAJFkAAAAAAAgAgQEAAQAAAAA=",
         "絵のファイル「open0.bmp」の大きさが異常です（2048 × 32512）。"},
        {"Qk0kAACwAAABAE9CAAAAAAAACAAFrgEAAQAA",
         "絵のファイル「open0.bmp」の大きさが異常です（8 × 20987）。"},
        {"Qk1GAAAAAAAAAAAAAAAAAAAA/3///wEAGAAAAAIQAABDQ0P/AAD/AAA=",
         "絵のファイル「open0.bmp」の大きさが異常です（32767 × 1）。"},
        {"Qk0/AAAANgAAKAAAAQAAAAAAAQAAgAEAAQAAAAAAAQAAAQAYAAAAACgAAA==",
         "絵のファイル「open0.bmp」の大きさが異常です（1 × 32768）。"},
    };
    Files files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base64);
        const QString path = files.write(QStringLiteral("open0.bmp"), QByteArray::fromBase64(c.base64));
        try {
            const Picture picture = platform::loadPicture(path);
            ADD_FAILURE() << "loaded as " << picture.size().width() << " x " << picture.size().height();
        } catch (const platform::GameError& e) {
            EXPECT_EQ(std::string(e.what()), c.says);
            EXPECT_EQ(e.file(), path);
        }
    }
}

// An 8-bit BMP whose pixels use colours its two-colour palette lacks. Shown
// at sizes that Qt paints rather than scales, each such pixel is black: the
// colour is never looked up past the end of the palette. The indices vary
// and the heap is filled with a pattern while it loads and shows, so that a
// lookup past the end finds colour instead of the zeros a heap often holds.
TEST(Picture, PixelsBeyondAShortPaletteShowBlack)
{
    const int w = 16, h = 130, rowBytes = 16;
    QByteArray b("BM");
    put32(b, 14 + 40 + 8 + rowBytes * h);
    put32(b, 0);
    put32(b, 14 + 40 + 8);
    put32(b, 40);
    put32(b, w);
    put32(b, h);
    put16(b, 1);
    put16(b, 8);
    put32(b, 0);
    put32(b, rowBytes * h);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 2);   // colours in the palette
    put32(b, 0);
    put32(b, 0x00ffffff);
    put32(b, 0x00ff0000);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < rowBytes; ++x)
            b.append(char(x < 2 ? x : 200 + y % 50));   // white, red, then indices with no colour
    Files files;
    const QString path = files.write(QStringLiteral("open0.bmp"), b);

    mallopt(M_PERTURB, 0x55);
    const Picture picture = platform::loadPicture(path);
    std::vector<QImage> shown;
    for (const QSize size : {QSize(16, 130), QSize(33, 261), QSize(9, 133)})
        shown.push_back(picture.scaled(size));
    mallopt(M_PERTURB, 0);

    ASSERT_EQ(shown[0].size(), QSize(16, 130));
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(shown[0].pixel(0, y), 0xffffffffu) << y;
        ASSERT_EQ(shown[0].pixel(1, y), 0xffff0000u) << y;
        for (int x = 2; x < w; ++x)
            ASSERT_EQ(shown[0].pixel(x, y), 0xff000000u) << x << ", " << y;
    }
    // Stretched, the right half lies wholly on pixels without a colour.
    for (const QImage& image : {shown[1], shown[2]}) {
        SCOPED_TRACE(testing::Message() << image.width() << " x " << image.height());
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() / 2; x < image.width(); ++x)
                ASSERT_EQ(image.pixel(x, y), 0xff000000u) << x << ", " << y;
    }
}
