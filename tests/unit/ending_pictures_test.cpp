// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The two ending pages as the player sees them after the goal: the pictures
// this build draws, under the red words in each language, with the stars
// that stay shown from the goal on, painted by the game's canvas at the
// window sizes of a 768- and a 1080-high screen and at 1080 square. The
// words must read at 4.5 : 1 or more against everything behind them, and a
// star, wherever and in whatever colour the star rules leave it, must be
// lighter than the picture where it shows, or not show at all.

#include "test_platform.h"

#include "media/star_palette.h"
#include "platform/session/language.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using testing_support::Game;

namespace {

// Relative luminance of an sRGB colour, as the contrast of WCAG 2 takes it.
double luminance(QRgb c)
{
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) {
            const double s = v / 255.0;
            t[size_t(v)] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return 0.2126 * linear[size_t(qRed(c))] + 0.7152 * linear[size_t(qGreen(c))] + 0.0722 * linear[size_t(qBlue(c))];
}

double contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The canvas's sizes: the client areas of the windows of screens 600, 768
// and 1080 high (300, 384 and 540 high with their frame and the menu bar;
// under openbox 39 pixels go to the title bar, the borders and the menu
// bar, under GNOME's mutter 55), and 1080 square.
const QSize kSizes[] = {{298, 261}, {384, 329}, {382, 345}, {538, 501}, {1080, 1080}};

std::string sizeName(QSize s)
{
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// A game at the goal with the pictures this build draws in its folder.
struct AtTheGoal {
    explicit AtTheGoal(const char* languageName)
    {
        if (QString::fromLatin1(languageName) != QLatin1String(platform::kWrittenLanguage)) {
            language.emplace(QStringLiteral(HW_CATALOGUE_DIR), QStringList{QString::fromLatin1(languageName)});
            language->install();
        }
        for (const char* name : {"end0.bmp", "end1.bmp"}) {
            QFile built(QDir(QStringLiteral(HW_PICTURE_DIR)).filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(built.open(QIODevice::ReadOnly)) << qPrintable(built.fileName());
            g.writeFile(QString::fromLatin1(name), built.readAll());
        }
        g.start();
        g.startFlight();
        g.fom().st.distance = 29;
        g.fom().st.wingFrame = 2;
        g.clickLabel();   // the goal: the first ending page
    }
    platform::Canvas& canvas() { return g.fom().window.canvas(); }

    std::optional<platform::GameLanguage> language;
    Game g;
};

// The words' lines as painted: one box round each band of rows where the
// scene with the words differs from the scene without them.
std::vector<QRect> lineBoxes(const QImage& with, const QImage& without)
{
    std::vector<QRect> boxes;
    QRect line;
    for (int y = 0; y < with.height(); ++y) {
        QRect row;
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                row |= QRect(x, y, 1, 1);
        if (!row.isNull()) {
            line |= row;
        } else if (!line.isNull()) {
            boxes.push_back(line);
            line = QRect();
        }
    }
    if (!line.isNull())
        boxes.push_back(line);
    return boxes;
}

struct Worst {
    double contrast = 21;
    QPoint at;
};

// The lowest contrast of the words' red against any pixel behind a line,
// its box widened by a pixel on each side.
Worst wordsContrast(const QImage& behind, const std::vector<QRect>& lines)
{
    const double red = luminance(qRgb(255, 0, 0));
    Worst w;
    for (const QRect& line : lines) {
        const QRect box = line.adjusted(-1, -1, 1, 1).intersected(behind.rect());
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const double c = contrast(red, luminance(behind.pixel(x, y)));
                if (c < w.contrast)
                    w = {c, {x, y}};
            }
    }
    return w;
}

// Places the star rules can give (left and top 1 to 100, width and height 0
// to 29, every colour of the palette), four at a time, one for each star:
// discs of every size and boxes far from square, over the whole window,
// each colour at every place.
struct Placement {
    int colour;
    float left, top, width, height;
};

std::vector<std::array<Placement, 4>> placementsOfFour()
{
    const float places[] = {1, 20, 39, 58, 77, 96};
    const std::array<std::array<float, 2>, 5> sizes = {{{29, 29}, {29, 12}, {8, 29}, {16, 16}, {3, 3}}};
    std::vector<Placement> all;
    for (int colour = 0; colour < int(kStarPalette.size()); ++colour)
        for (float left : places)
            for (float top : places) {
                const auto& size = sizes[all.size() % sizes.size()];
                all.push_back({colour, left, top, size[0], size[1]});
            }
    all.push_back({0, 86, 86, 29, 29});   // over the far corner
    // The last four filled up with stars of no width, which show nothing.
    while (all.size() % 4 != 0)
        all.push_back({0, 1, 1, 0, 29});
    std::vector<std::array<Placement, 4>> fours;
    for (size_t i = 0; i < all.size(); i += 4)
        fours.push_back({all[i], all[i + 1], all[i + 2], all[i + 3]});
    return fours;
}

// Four stars as a flight may leave them: over the words, the sky and the
// ground, in a dark, a light and two bright colours.
const std::array<Placement, 4> kLeftAtTheGoal = {{{14, 40, 2, 24, 24}, {7, 70, 45, 20, 20}, {11, 8, 60, 16, 16},
                                                   {1, 60, 78, 22, 22}}};

void place(FOM& f, const std::array<Placement, 4>& four)
{
    for (size_t i = 0; i < 4; ++i) {
        const Placement& p = four[i];
        f.SHP[i]->setFillColor(kStarPalette[size_t(p.colour)]);
        f.SHP[i]->move(p.left, p.top, p.width, p.height);
    }
}

std::string colours(const std::array<Placement, 4>& four)
{
    std::string names;
    for (const Placement& p : four)
        names += kStarPalette[size_t(p.colour)].name().toStdString() + " ";
    return names;
}

struct StarPixels {
    long shown = 0;    // pixels a star changed
    long darker = 0;   // of them, those no lighter than the picture beneath
    QPoint firstDarker;
};

StarPixels starPixels(const QImage& withStars, const QImage& without)
{
    StarPixels s;
    for (int y = 0; y < withStars.height(); ++y)
        for (int x = 0; x < withStars.width(); ++x) {
            const QRgb star = withStars.pixel(x, y), beneath = without.pixel(x, y);
            if (star == beneath)
                continue;
            ++s.shown;
            if (luminance(star) <= luminance(beneath) && s.darker++ == 0)
                s.firstDarker = {x, y};
        }
    return s;
}

void saveShot(const QImage& shot, const char* languageName, int page, QSize size)
{
    // For looking at the pages: HW_ENDING_SHOTS names a folder to write them to.
    const QString folder = qEnvironmentVariable("HW_ENDING_SHOTS");
    if (!folder.isEmpty())
        shot.save(QDir(folder).filePath(QStringLiteral("end%1-%2-%3.png")
                                            .arg(page)
                                            .arg(QString::fromLatin1(languageName))
                                            .arg(QString::fromStdString(sizeName(size)))));
}

class EndingPages : public ::testing::TestWithParam<const char*> {};

TEST_P(EndingPages, WordsReadAtFourAndAHalfToOneAndNoStarIsADarkBlot)
{
    AtTheGoal game(GetParam());
    FOM& f = game.g.fom();
    ASSERT_EQ(f.st.scene, QStringLiteral("end"));
    for (const auto& star : f.SHP)
        ASSERT_TRUE(star->visible()) << "the stars stay shown after the goal";
    const bool english = QString::fromLatin1(GetParam()) == QLatin1String("en");
    ASSERT_EQ(f.LBl.text().contains(QStringLiteral("He landed on the star.")), english) << qPrintable(f.LBl.text());

    const auto fours = placementsOfFour();
    for (int page = 0; page < 2; ++page) {
        if (page == 1)
            game.g.clickLabel();
        ASSERT_EQ(f.LBl.textColor(), QColor(255, 0, 0));
        const QString words = f.LBl.text();
        const int nonEmptyLines = int(words.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size());
        for (const QSize size : kSizes) {
            SCOPED_TRACE("end" + std::to_string(page) + ".bmp at " + sizeName(size));
            place(f, kLeftAtTheGoal);
            const QImage shown = game.canvas().render(size);
            saveShot(shown, GetParam(), page, size);

            // The words, line by line, against what lies behind them.
            f.LBl.setText(QString());
            const QImage behind = game.canvas().render(size);
            f.LBl.setText(words);
            const std::vector<QRect> lines = lineBoxes(shown, behind);
            ASSERT_GE(int(lines.size()), nonEmptyLines) << "the words were not found on the page";
            const Worst worst = wordsContrast(behind, lines);
            std::printf("end%d.bmp at %s in %s: the words' %zu lines reach down to %d, their lowest contrast %.2f : 1\n",
                        page, sizeName(size).c_str(), GetParam(), lines.size(), lines.back().bottom(), worst.contrast);
            EXPECT_GE(worst.contrast, 4.5) << "behind the words at " << worst.at.x() << "," << worst.at.y() << ": "
                                           << qPrintable(QColor(behind.pixel(worst.at)).name());

            // The stars at every place, over the page without them.
            for (const auto& star : f.SHP)
                star->hide();
            const QImage starless = game.canvas().render(size);
            for (const auto& star : f.SHP)
                star->show();
            long shownStarPixels = 0;
            for (const auto& four : fours) {
                place(f, four);
                const StarPixels s = starPixels(game.canvas().render(size), starless);
                shownStarPixels += s.shown;
                EXPECT_EQ(s.darker, 0) << "a star darker than the picture at " << s.firstDarker.x() << ","
                                       << s.firstDarker.y() << ", the stars' colours " << colours(four);
            }
            std::printf("end%d.bmp at %s: star pixels shown over the picture in %zu placements of four: %ld\n", page,
                        sizeName(size).c_str(), fours.size(), shownStarPixels);
            // The same places do show stars where no picture lies, as in
            // the flight and on the death pages.
            f.SEimg.hide();
            for (const auto& star : f.SHP)
                star->hide();
            const QImage night = game.canvas().render(size);
            for (const auto& star : f.SHP)
                star->show();
            for (const auto& four : fours) {
                place(f, four);
                EXPECT_NE(game.canvas().render(size), night) << "no star drawn in colours " << colours(four);
            }
            f.SEimg.show();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, EndingPages, ::testing::Values("ja", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
