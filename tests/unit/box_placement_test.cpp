// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Where the game's real boxes open: centred over the game window wherever
// the player has put it, centred on the screen while the window is not shown
// yet, and wide enough for their titles.

#include "test_platform.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::Game;

namespace {

struct SeenBox {
    QRect frame;
    QString title;
    QFont font;
};

// Runs `open`, which opens one modal box; records where the box is once it
// has stood still for a while (the window system frames it after it is
// shown), then closes it as Cancel.
std::vector<SeenBox> whileBoxesOpen(const std::function<void()>& open)
{
    std::vector<SeenBox> seen;
    QTimer watch;
    watch.setInterval(5);
    QRect last;
    int still = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        still = box->frameGeometry() == last ? still + 1 : 0;
        last = box->frameGeometry();
        if (still < 10)
            return;
        seen.push_back({last, box->windowTitle(), box->font()});
        still = 0;
        last = QRect();
        box->reject();
    });
    watch.start();
    open();
    return seen;
}

QPoint middle(const QRect& r)
{
    return r.topLeft() + QPoint(r.width() / 2, r.height() / 2);
}

void expectCentredOver(const QRect& box, const QRect& over, const std::string& which)
{
    const QPoint d = middle(box) - middle(over);
    EXPECT_LE(std::abs(d.x()), 1) << which << ": box " << box.x() << "," << box.y() << " " << box.width() << "x"
                                  << box.height() << " over " << over.x() << "," << over.y() << " " << over.width()
                                  << "x" << over.height();
    EXPECT_LE(std::abs(d.y()), 1) << which;
}

// A title bar holds the icon and two or three buttons beside the title.
void expectTitleFits(const SeenBox& box, const std::string& which)
{
    QFont bold = box.font;
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(box.title);
    EXPECT_GE(box.frame.width(), title + 120) << which << ": a box " << box.frame.width() << " px wide for its title "
                                              << box.title.toStdString();
}

struct BoxCase {
    const char* name;
    std::function<void(Game&)> open;
};

const std::vector<BoxCase> kBoxes = {
    {"how to play", [](Game& g) { g.fom().playmnu1[0].click(); }},
    {"version", [](Game& g) { g.fom().playmnu1[1].click(); }},
    {"ranking", [](Game& g) { g.fom().mnu3.click(); }},
    {"name prompt",
     [](Game& g) {
         g.fom().st.distance = 40;   // a flight long enough for the table
         g.fom().mnu2.click();
     }},
    {"error",
     [](Game& g) {
         g.removeFile(QStringLiteral("open0.bmp"));
         g.clickLabel();
     }},
};

} // namespace

TEST(BoxPlacement, EachBoxOpensCentredOverTheMovedGameWindow)
{
    for (const BoxCase& c : kBoxes) {
        Game g;
        platform::QtDialogs boxes;
        g.boxes = &boxes;
        g.start();
        boxes.setParent(&g.fom().window);
        // Once the window has found its frame and placed itself, the player
        // moves it away from the middle of the screen.
        QTest::qWait(50);
        g.fom().window.move(37, 21);
        QApplication::processEvents();
        const QRect window = g.fom().window.frameGeometry();
        ASSERT_EQ(window.topLeft(), QPoint(37, 21)) << c.name;

        const std::vector<SeenBox> seen = whileBoxesOpen([&] { c.open(g); });
        ASSERT_EQ(seen.size(), 1u) << c.name;
        expectCentredOver(seen[0].frame, window, c.name);
        expectTitleFits(seen[0], c.name);
    }
}

TEST(BoxPlacement, AnErrorBeforeTheWindowIsShownOpensCentredOnTheScreen)
{
    Game g;
    platform::QtDialogs boxes;
    g.boxes = &boxes;
    // A score file that cannot be opened ends the start-up before the window shows.
    QDir(g.dir()).mkdir(QStringLiteral("scr.dat"));
    std::vector<SeenBox> seen;
    seen = whileBoxesOpen([&] {
        g.start();
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(g.fom().window.isVisible());
    expectCentredOver(seen[0].frame, QGuiApplication::primaryScreen()->geometry(), "error at start-up");
    expectTitleFits(seen[0], "error at start-up");
}
