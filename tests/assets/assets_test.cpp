// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Checks the files the game ships beside its program (story pictures and
// tune, as staged by the build) and the pictures built into it (wing frames
// and icon).

#include "assets/builtin_art.h"
#include "assets/shipped_art.h"
#include "assets/story_pages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <ebur128.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// QPixmap and font drawing need a GUI application; no screen is used.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "assets_test";
        static char *argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
const auto *const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

QString staged(const char *name)
{
    return QDir(QStringLiteral(HW_STAGE_DIR)).filePath(QString::fromLatin1(name));
}

double luminance(QRgb c)
{
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

struct Light {
    double mean = 0;
    double darkest = 255;
};

// Luminance over the rows [top, bottom) given as fractions of the height.
Light lightOf(const QImage &img, double top, double bottom)
{
    Light l;
    const int y0 = int(img.height() * top), y1 = int(img.height() * bottom);
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const double v = luminance(img.pixel(x, y));
            sum += v;
            l.darkest = std::min(l.darkest, v);
        }
    }
    l.mean = sum / (double(y1 - y0) * img.width());
    return l;
}

// ---------------------------------------------------------------------------
// Story pictures

const char *const kPictures[] = {"stt.bmp", "open0.bmp", "open1.bmp", "end0.bmp", "end1.bmp"};

class StoryPicture : public ::testing::TestWithParam<const char *> {};

TEST_P(StoryPicture, IsALarge24BitBmp)
{
    QFile file(staged(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    const QByteArray head = file.read(30);
    ASSERT_EQ(head.size(), 30);
    EXPECT_EQ(head.left(2), QByteArray("BM"));
    const int bitCount = uchar(head[28]) | uchar(head[29]) << 8;
    EXPECT_EQ(bitCount, 24);

    const QImage img(file.fileName());
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), 1024);
    EXPECT_GE(img.height(), 1024);
}

// Test names from the file names: "open0.bmp" runs as .../open0.
std::string baseName(const ::testing::TestParamInfo<const char *> &info)
{
    return QFileInfo(QString::fromLatin1(info.param)).baseName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pictures, StoryPicture, ::testing::ValuesIn(kPictures), baseName);

// The game writes each page's words (black or red, from the top down) over
// the upper part: that part must be light everywhere, the scene below dark.
class StoryPage : public ::testing::TestWithParam<const char *> {};

TEST_P(StoryPage, WordsAreaIsLightAndSceneBelowIsDark)
{
    const QImage img(staged(GetParam()));
    ASSERT_FALSE(img.isNull());
    const Light words = lightOf(img, 0.0, 0.35);
    EXPECT_GE(words.mean, 225.0);
    EXPECT_GE(words.darkest, 200.0) << "something dark lies under the words";
    const Light scene = lightOf(img, 0.5, 1.0);
    EXPECT_LE(scene.mean, 110.0);
}

INSTANTIATE_TEST_SUITE_P(Pages, StoryPage, ::testing::Values("open0.bmp", "open1.bmp"), baseName);

// Relative luminance, as the contrast of WCAG 2 takes it.
double relativeLuminance(QRgb c)
{
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

// The ending's words are red (255, 0, 0), from the top down: the night over
// them must be dark enough everywhere for 4.5 : 1, down to where the words
// of the smallest window reach and further, and the painting below it light
// enough to be seen.
class EndingPage : public ::testing::TestWithParam<const char *> {};

TEST_P(EndingPage, WordsAreaIsADeepNightAndTheSceneBelowIsLit)
{
    const QImage img(staged(GetParam()));
    ASSERT_FALSE(img.isNull());
    double brightest = 0;
    QPoint at;
    for (int y = 0; y < int(img.height() * 0.42); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (const double l = relativeLuminance(img.pixel(x, y)); l > brightest) {
                brightest = l;
                at = {x, y};
            }
    const double red = relativeLuminance(qRgb(255, 0, 0));
    const double contrast = (red + 0.05) / (brightest + 0.05);
    std::printf("%s: the red words' lowest contrast over the night: %.2f : 1\n", GetParam(), contrast);
    EXPECT_GE(contrast, 4.5) << "at " << at.x() << "," << at.y();
    const Light night = lightOf(img, 0.0, 0.42), scene = lightOf(img, 0.5, 1.0);
    std::printf("%s: mean light of the night %.1f, of the scene %.1f\n", GetParam(), night.mean, scene.mean);
    EXPECT_LE(night.mean, 12.0);
    EXPECT_GE(scene.mean, 3 * night.mean);
    EXPECT_GE(scene.mean, 30.0);
}

INSTANTIATE_TEST_SUITE_P(Pages, EndingPage, ::testing::Values("end0.bmp", "end1.bmp"), baseName);

TEST(TitlePicture, IsANightWithTheNameInLight)
{
    const QImage img(staged("stt.bmp"));
    ASSERT_FALSE(img.isNull());
    EXPECT_LE(lightOf(img, 0.0, 1.0).mean, 100.0);
    // The name's letters make a band of bright pixels that stars alone
    // never fill.
    auto brightShare = [&](double top, double bottom) {
        const int y0 = int(img.height() * top), y1 = int(img.height() * bottom);
        long bright = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width(); ++x)
                bright += luminance(img.pixel(x, y)) > 190;
        return double(bright) / (double(y1 - y0) * img.width());
    };
    EXPECT_GE(brightShare(0.25, 0.42), 0.05);
    EXPECT_LE(brightShare(0.75, 1.0), 0.01);
}

// The lettering is the name in real Japanese glyphs: a font without them
// would give each letter the same empty box (glyph 0).
TEST(TitleLettering, IsJapaneseGlyphsNotEmptyBoxes)
{
    const QFont font = pages::titleFont();
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    EXPECT_TRUE(font.families().contains(raw.familyName())) << raw.familyName().toStdString();
    const QString text = pages::titleText();
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    ASSERT_EQ(glyphs.size(), text.size());
    const QPainterPath box = raw.pathForGlyph(0);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        EXPECT_NE(glyphs[i], 0u) << "no glyph for letter " << i;
        EXPECT_FALSE(raw.pathForGlyph(glyphs[i]) == box) << "letter " << i << " is the empty box";
    }
    // Five different letters, and the two シ-like strokes of ホ and シ differ.
    EXPECT_EQ(QSet<quint32>(glyphs.begin(), glyphs.end()).size(), 5);
}

// The staged title picture has ink inside the letters' outlines and the
// night sky well away from them: the letters drawn are these glyphs.
TEST(TitlePicture, HasInkWhereTheLettersAre)
{
    const QImage img(staged("stt.bmp"));
    ASSERT_FALSE(img.isNull());
    const QPainterPath letters = pages::titleLettering();
    const QRect area = letters.boundingRect().toAlignedRect().intersected(img.rect());
    ASSERT_FALSE(area.isEmpty());
    auto insideBy = [&](QPointF p, double d) {
        for (QPointF o : {QPointF(0, 0), QPointF(d, 0), QPointF(-d, 0), QPointF(0, d), QPointF(0, -d)})
            if (!letters.contains(p + o))
                return false;
        return true;
    };
    auto farFrom = [&](QPointF p, double d) {
        for (double dx = -d; dx <= d; dx += d / 4)
            for (double dy = -d; dy <= d; dy += d / 4)
                if (letters.contains(p + QPointF(dx, dy)))
                    return false;
        return true;
    };
    long in = 0, inBright = 0, out = 0, outBright = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3) {
            const QPointF p(x + 0.5, y + 0.5);
            const bool bright = luminance(img.pixel(x, y)) > 180;
            if (insideBy(p, 4)) {
                ++in;
                inBright += bright;
            } else if (farFrom(p, 24)) {
                ++out;
                outBright += bright;
            }
        }
    ASSERT_GT(in, 500) << "the letters cover a good part of their box";
    ASSERT_GT(out, 100);
    EXPECT_GE(double(inBright) / in, 0.97) << inBright << " of " << in;
    EXPECT_LE(double(outBright) / out, 0.05) << outBright << " of " << out;
}

// ---------------------------------------------------------------------------
// The tune

struct Tune {
    SF_INFO info{};
    std::vector<short> samples; // first channel
};

Tune readTune(const QString &path)
{
    Tune t;
    SNDFILE *f = sf_open(path.toLocal8Bit().constData(), SFM_READ, &t.info);
    if (!f)
        return t;
    std::vector<short> all(std::size_t(t.info.frames) * std::size_t(t.info.channels));
    const sf_count_t got = sf_readf_short(f, all.data(), t.info.frames);
    sf_close(f);
    t.samples.resize(std::size_t(got));
    for (sf_count_t i = 0; i < got; ++i)
        t.samples[std::size_t(i)] = all[std::size_t(i) * std::size_t(t.info.channels)];
    return t;
}

TEST(Tune, IsA16BitPcmWavOfFittingLengthAndSize)
{
    const QString path = staged("o.wav");
    const Tune t = readTune(path);
    ASSERT_FALSE(t.samples.empty()) << sf_strerror(nullptr);
    EXPECT_EQ(t.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
    EXPECT_EQ(t.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_TRUE(t.info.samplerate == 22050 || t.info.samplerate == 44100) << t.info.samplerate;
    EXPECT_TRUE(t.info.channels == 1 || t.info.channels == 2) << t.info.channels;
    EXPECT_EQ(sf_count_t(t.samples.size()), t.info.frames);
    const double seconds = double(t.info.frames) / t.info.samplerate;
    EXPECT_GE(seconds, 15.0);
    EXPECT_LE(seconds, 40.0);
    EXPECT_LT(QFileInfo(path).size(), 4 * 1024 * 1024);

    // Not silent: the melody carries through the whole loop.
    double energy = 0;
    for (short s : t.samples)
        energy += double(s) * s;
    EXPECT_GE(std::sqrt(energy / double(t.samples.size())), 1000.0);
}

TEST(Tune, LoopsWithoutAClickAtTheJoin)
{
    const Tune t = readTune(staged("o.wav"));
    ASSERT_GT(t.samples.size(), 1000u);
    const std::vector<short> &s = t.samples;
    const int first = s.front(), last = s.back();
    EXPECT_LE(std::abs(first), 64);
    EXPECT_LE(std::abs(last), 64);

    // Going from the last sample back to the first is no bigger a step than
    // the tune takes from one sample to the next anyway.
    std::vector<int> steps;
    steps.reserve(s.size());
    for (std::size_t i = 1; i < s.size(); ++i)
        steps.push_back(std::abs(s[i] - s[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    const int median = steps[steps.size() / 2];
    EXPECT_LE(std::abs(first - last), std::max(median, 16));

    // Every note has died away before the end, and the first one rises out
    // of silence rather than starting at full strength.
    const std::size_t edge = std::size_t(t.info.samplerate / 50); // 20 ms
    const auto loudest = [](auto from, auto to) {
        int m = 0;
        for (auto it = from; it != to; ++it)
            m = std::max(m, std::abs(int(*it)));
        return m;
    };
    EXPECT_LE(loudest(s.end() - long(edge), s.end()), 64);
    EXPECT_LE(loudest(s.begin(), s.begin() + long(edge / 20)), 512);
}

// How loud the tune sounds as the game plays it: its one channel on both of
// the desktop's two, measured by ITU-R BS.1770 (EBU R 128) as libebur128
// does it. Games are asked to sit near -18 LUFS integrated, with true peaks
// below -1 dBTP.
TEST(Tune, PlaysOnTwoChannelsAtMinus18LufsWithTruePeaksBelowMinus1Dbtp)
{
    const Tune t = readTune(staged("o.wav"));
    ASSERT_EQ(t.info.channels, 1);
    ASSERT_FALSE(t.samples.empty());
    const std::unique_ptr<ebur128_state, void (*)(ebur128_state *)> meter(
        ebur128_init(2, unsigned(t.info.samplerate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK),
        [](ebur128_state *m) { ebur128_destroy(&m); });
    ASSERT_NE(meter, nullptr);
    std::vector<short> played;
    played.reserve(2 * t.samples.size());
    for (short s : t.samples) {
        played.push_back(s);
        played.push_back(s);
    }
    ASSERT_EQ(ebur128_add_frames_short(meter.get(), played.data(), t.samples.size()), EBUR128_SUCCESS);
    double loudness = 0;
    ASSERT_EQ(ebur128_loudness_global(meter.get(), &loudness), EBUR128_SUCCESS);
    double peak = 0;
    for (unsigned ch = 0; ch < 2; ++ch) {
        double p = 0;
        ASSERT_EQ(ebur128_true_peak(meter.get(), ch, &p), EBUR128_SUCCESS);
        peak = std::max(peak, p);
    }
    const double peakDb = 20 * std::log10(peak);
    std::printf("the tune as played: %.2f LUFS integrated, true peak %.2f dBTP\n", loudness, peakDb);
    EXPECT_NEAR(loudness, -18.0, 1.0);
    EXPECT_LT(peakDb, -1.0);
}

// ---------------------------------------------------------------------------
// Wing frames

double whiteShare(const QImage &img, int y0, int y1)
{
    long white = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.width(); ++x)
            white += qGray(img.pixel(x, y)) > 127;
    return double(white) / (double(y1 - y0) * img.width());
}

std::string frameName(const ::testing::TestParamInfo<int> &info)
{
    return info.param == 0 ? "wingsUp" : "wingsDown";
}

class WingFrame : public ::testing::TestWithParam<int> {};

TEST_P(WingFrame, IsAWhiteFigureOnBlack)
{
    const QImage img = art::wingPicture(GetParam());
    ASSERT_EQ(img.size(), QSize(100, 100));
    EXPECT_EQ(img.format(), QImage::Format_Mono);
    const double white = whiteShare(img, 0, 100);
    EXPECT_GE(white, 0.08);
    EXPECT_LE(white, 0.6);
    for (const QPoint corner : {QPoint(0, 0), QPoint(95, 0), QPoint(0, 95), QPoint(95, 95)})
        for (int dy = 0; dy < 5; ++dy)
            for (int dx = 0; dx < 5; ++dx)
                EXPECT_EQ(qGray(img.pixel(corner + QPoint(dx, dy))), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(qGray(img.pixel(50, 50)), 255) << "the body is not in the middle";
}

INSTANTIATE_TEST_SUITE_P(Frames, WingFrame, ::testing::Values(0, 1), frameName);

TEST(WingFrames, RaiseAndLowerTheWings)
{
    const QImage up = art::wingPicture(0), down = art::wingPicture(1);
    int differing = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            differing += up.pixel(x, y) != down.pixel(x, y);
    EXPECT_GE(differing, 200);
    // Beside the body, wings up fill the space above the shoulders and wings
    // down the space below them.
    auto sideShare = [](const QImage &img, int y0, int y1) {
        long white = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 100; ++x)
                if (x < 40 || x >= 60)
                    white += qGray(img.pixel(x, y)) > 127;
        return white;
    };
    EXPECT_GT(sideShare(up, 0, 37), 2 * sideShare(down, 0, 37));
    EXPECT_GT(sideShare(down, 37, 100), 2 * sideShare(up, 37, 100));
    EXPECT_EQ(art::wingPicture(0), up) << "the same frame must draw the same pixels";
}

// The game never shows a frame square: it squeezes it into the hero's box,
// a third as wide as high at the start of a flight and two thirds at the
// most. These checks stand for how a frame reads in that box.
class WingFrameInHisBox : public ::testing::TestWithParam<int> {};

// Squeezed to a third of its width, a figure drawn for a square piles its
// edges up across the box: wings spread sideways turn into a fan of spikes.
// A frame drawn for the tall box is spread out across the square picture,
// so its outline is crossed less often along a row than down a column.
TEST_P(WingFrameInHisBox, IsSpreadAcrossTheSquarePicture)
{
    const QImage img = art::wingPicture(GetParam());
    auto lit = [&](int x, int y) { return qGray(img.pixel(x, y)) > 127; };
    long acrossRows = 0, downColumns = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            acrossRows += x > 0 && lit(x, y) != lit(x - 1, y);
            downColumns += y > 0 && lit(x, y) != lit(x, y - 1);
        }
    }
    ASSERT_GT(downColumns, 0);
    EXPECT_LE(double(acrossRows) / double(downColumns), 0.95)
        << acrossRows << " edges along the rows, " << downColumns << " down the columns";
}

// His box is tall, and the figure fills its height: the head or the raised
// wings near the top, the trailing feet near the bottom, rather than a
// square's worth of figure in the middle of a tall box.
TEST_P(WingFrameInHisBox, ReachesFromNearTheTopToNearTheBottom)
{
    const QImage img = art::wingPicture(GetParam());
    int top = -1, bottom = -1;
    for (int y = 0; y < 100; ++y) {
        if (whiteShare(img, y, y + 1) > 0) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    ASSERT_GE(top, 0) << "no figure at all";
    EXPECT_LT(top, 25);
    EXPECT_GT(bottom, 90);
}

INSTANTIATE_TEST_SUITE_P(Frames, WingFrameInHisBox, ::testing::Values(0, 1), frameName);

// ---------------------------------------------------------------------------
// Icon

struct IconCase {
    int size;
    QImage::Format format;
};

class Icon : public ::testing::TestWithParam<IconCase> {};

TEST_P(Icon, IsAGoldenStarOnNightBlue)
{
    const IconCase c = GetParam();
    const QImage img = art::iconImage(c.size);
    ASSERT_EQ(img.size(), QSize(c.size, c.size));
    EXPECT_EQ(img.format(), c.format);
    if (img.format() == QImage::Format_Indexed8) {
        EXPECT_LE(img.colorCount(), 256);
        EXPECT_GE(img.colorCount(), 16) << "too few colours left for the picture";
    }
    const double s = c.size;
    const QRgb ground = img.pixel(int(s * 0.85), int(s * 0.88));
    EXPECT_EQ(qAlpha(ground), 255);
    EXPECT_GT(qBlue(ground), qRed(ground) + 30);
    EXPECT_LT(luminance(ground), 90);
    const QRgb star = img.pixel(int(s * 0.66), int(s * 0.36));
    EXPECT_GT(qRed(star), 200);
    EXPECT_GT(qGreen(star), 170);
    EXPECT_GT(qRed(star), qBlue(star));
    EXPECT_EQ(art::iconImage(c.size), img);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Icon,
                         ::testing::Values(IconCase{16, QImage::Format_ARGB32}, IconCase{22, QImage::Format_ARGB32},
                                           IconCase{24, QImage::Format_ARGB32}, IconCase{32, QImage::Format_Indexed8}, IconCase{48, QImage::Format_ARGB32},
                                           IconCase{64, QImage::Format_ARGB32}, IconCase{128, QImage::Format_ARGB32},
                                           IconCase{256, QImage::Format_ARGB32}),
                         [](const ::testing::TestParamInfo<IconCase> &info) {
                             return "px" + std::to_string(info.param.size);
                         });

TEST(WindowIcon, OffersEverySize)
{
    const QIcon icon = art::windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (int s : {32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
}

TEST(ShippedArt, IsWhatTheDrawingCodeDraws)
{
    for (int frame : {0, 1}) {
        const QImage shipped = art::shippedWingPicture(frame);
        EXPECT_EQ(shipped.format(), QImage::Format_Mono) << frame;
        EXPECT_EQ(shipped.convertToFormat(QImage::Format_RGB32),
                  art::wingPicture(frame).convertToFormat(QImage::Format_RGB32))
            << frame;
    }
    // The icon is made of the pictures the generator drew at build time.
    const QImage small(QStringLiteral(":/art/32/hoshiwatari.png"));
    EXPECT_EQ(small.format(), QImage::Format_Indexed8);
    EXPECT_EQ(small.convertToFormat(QImage::Format_ARGB32), art::iconImage(32).convertToFormat(QImage::Format_ARGB32));
    const QIcon icon = art::shippedWindowIcon();
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(64, 64)}));
}

// ---------------------------------------------------------------------------
// The generator

TEST(Generator, WritesTheSameBytesEveryRun)
{
    QTemporaryDir a, b;
    ASSERT_TRUE(a.isValid() && b.isValid());
    for (const QTemporaryDir *dir : {&a, &b}) {
        QProcess run;
        run.start(QStringLiteral(HW_MAKE_ASSETS), {dir->filePath("pictures"), dir->filePath("icons")});
        ASSERT_TRUE(run.waitForFinished(60000));
        ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().constData();
    }
    QStringList files;
    for (const char *name : kPictures)
        files << QString("pictures/") + name;
    files << "pictures/o.wav";
    for (int s : {32, 48, 64, 128, 256})
        files << QString("icons/%1/hoshiwatari.png").arg(s);
    for (const QString &name : files) {
        QFile fa(a.filePath(name)), fb(b.filePath(name));
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly)) << qPrintable(name);
        ASSERT_TRUE(fb.open(QIODevice::ReadOnly)) << qPrintable(name);
        const QByteArray da = fa.readAll();
        EXPECT_GT(da.size(), 0) << qPrintable(name);
        EXPECT_TRUE(da == fb.readAll()) << qPrintable(name) << " differs between two runs";
    }
    // The written icon is the one built into the program.
    const QImage written(a.filePath("icons/64/hoshiwatari.png"));
    EXPECT_EQ(written.convertToFormat(QImage::Format_ARGB32), art::iconImage(64));
}


// The desktop's icons, as the build writes them for the install: every size
// the desktops ask for, and the scalable one drawing the same picture.
class DesktopIcon : public ::testing::TestWithParam<int> {};

TEST_P(DesktopIcon, IsThePictureAtItsSize)
{
    const int size = GetParam();
    const QImage img(QDir(QStringLiteral(HW_ICON_DIR)).filePath(QStringLiteral("%1/hoshiwatari.png").arg(size)));
    ASSERT_EQ(img.size(), QSize(size, size));
    EXPECT_EQ(img.convertToFormat(QImage::Format_ARGB32), art::iconImage(size).convertToFormat(QImage::Format_ARGB32));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DesktopIcon, ::testing::Values(16, 22, 24, 32, 48, 64, 128, 256),
                         [](const ::testing::TestParamInfo<int> &info) { return "px" + std::to_string(info.param); });

TEST(ScalableIcon, DrawsThePngIconsPicture)
{
    QSvgRenderer svg(QDir(QStringLiteral(HW_ICON_DIR)).filePath(QStringLiteral("scalable/hoshiwatari.svg")));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 256, 256));
    QImage drawn(256, 256, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        svg.render(&p);
    }
    const QImage png = art::iconImage(256);
    long differ = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb a = drawn.pixel(x, y), b = png.pixel(x, y);
            differ += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                          + std::abs(qAlpha(a) - qAlpha(b))
                      > 48;
        }
    EXPECT_LE(differ, 256 * 256 / 50) << "pixels that differ from the PNG icon";
    const QRgb star = drawn.pixel(int(256 * 0.66), int(256 * 0.36));
    EXPECT_GT(qRed(star), 200);
    EXPECT_GT(qRed(star), qBlue(star));
}

} // namespace
