// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Presses belong to the page they are made on: a player who beat the wings
// with the space bar until the flight ended keeps pressing for a moment.
// A page that ends a flight is not turned by the keys until its words have
// been heard (the mouse turns it at once, as ever), and the spaces pressed
// into the name prompt before the name are not kept.

#include "test_platform.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::Game;

namespace {

enum class End { Fallen, WingsGone, FirstEndingPage, SecondEndingPage };

const char* nameOf(End e)
{
    switch (e) {
    case End::Fallen: return "fallen";
    case End::WingsGone: return "wings gone";
    case End::FirstEndingPage: return "first ending page";
    case End::SecondEndingPage: return "second ending page";
    }
    return "?";
}

// A flight flown to one of its ends. The switch keys are timed on the
// test's clock.
struct FlightsEnd {
    explicit FlightsEnd(End end)
    {
        g.start();
        platform::Canvas& canvas = g.fom().window.canvas();
        canvas.switchClockMs = [this] { return qint64(g.clock.nowMs()); };
        g.startFlight();
        FOM& f = g.fom();
        switch (end) {
        case End::Fallen: g.clock.advanceUntil([&] { return f.st.scene != QString(); }, 30'000); break;
        case End::WingsGone:
            f.st.altitude = 99;
            f.st.downRate = 10;
            g.clickLabel();
            break;
        case End::FirstEndingPage:
        case End::SecondEndingPage:
            f.st.distance = 29;
            f.st.wingFrame = 2;
            g.clickLabel();
            if (end == End::SecondEndingPage) {
                g.clock.advance(1000);
                g.clickLabel();
            }
            break;
        }
        shown = f.LBl.text();
    }
    platform::Canvas& canvas() { return g.fom().window.canvas(); }
    bool turned() { return g.fom().LBl.text() != shown; }
    Game g;
    QString shown;
};

} // namespace

TEST(Presses, APageThatEndsAFlightIsNotTurnedByAKeyWithinItsFirst600Ms)
{
    for (End end : {End::Fallen, End::WingsGone, End::FirstEndingPage, End::SecondEndingPage}) {
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            FlightsEnd at(end);
            ASSERT_FALSE(at.shown.isEmpty()) << nameOf(end);
            QTest::keyClick(&at.canvas(), key);
            EXPECT_FALSE(at.turned()) << nameOf(end) << ": a press as the page shows";
            at.g.clock.advance(599);
            QTest::keyClick(&at.canvas(), key);
            EXPECT_FALSE(at.turned()) << nameOf(end) << ": a press 599 ms after";
            at.g.clock.advance(1);
            QTest::keyClick(&at.canvas(), key);
            EXPECT_TRUE(at.turned()) << nameOf(end) << ": a press 600 ms after turns it";
        }
    }
}

TEST(Presses, TheMouseTurnsAPageThatEndsAFlightAtOnce)
{
    for (End end : {End::Fallen, End::WingsGone, End::FirstEndingPage, End::SecondEndingPage}) {
        FlightsEnd at(end);
        QTest::mouseClick(&at.canvas(), Qt::LeftButton, Qt::NoModifier, at.canvas().rect().center());
        EXPECT_TRUE(at.turned()) << nameOf(end);
    }
}

TEST(Presses, AKeyHeldDownAsTheFlightEndsAndLetGoOnItsPageTurnsNothing)
{
    Game g;
    g.start();
    platform::Canvas& canvas = g.fom().window.canvas();
    canvas.switchClockMs = [&] { return qint64(g.clock.nowMs()); };
    g.startFlight();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &down);
    g.clock.advanceUntil([&] { return g.fom().st.scene != QString(); }, 30'000);
    const QString death = g.fom().LBl.text();
    g.clock.advance(2000);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &up);
    EXPECT_EQ(g.fom().LBl.text(), death);
    // Pressed anew, it turns the page.
    QTest::keyClick(&canvas, Qt::Key_Space);
    EXPECT_EQ(g.fom().st.scene, QStringLiteral("open"));
}

TEST(Presses, TheStoryPagesAndTheFlightTakeEveryKeyAtOnce)
{
    // Only the pages that end a flight wait: the title, the story and the
    // beats do not.
    Game g;
    g.start();
    platform::Canvas& canvas = g.fom().window.canvas();
    canvas.switchClockMs = [&] { return qint64(g.clock.nowMs()); };
    for (int page = 1; page <= 2; ++page) {
        g.clock.advance(500);   // apart by more than a double click's time
        QTest::keyClick(&canvas, Qt::Key_Space);
        EXPECT_EQ(g.fom().st.page, page);
    }
    g.clock.advance(500);
    QTest::keyClick(&canvas, Qt::Key_Space);
    EXPECT_EQ(g.fom().st.scene, QString()) << "the flight has started";
    g.fom().miruteoTIM->setEnabled(false);
    g.clock.advance(500);
    QTest::keyClick(&canvas, Qt::Key_Space);
    EXPECT_EQ(g.fom().st.wingFrame, 2) << "a beat";
}

TEST(Presses, TheSpacesBeforeANameAreNotKept)
{
    struct Case {
        const char* typed;
        QByteArray saved;   // the first record's ten name bytes
    };
    const Case cases[] = {
        {"Bob", "Bob       "},
        {"         B", "B         "},
        {"   Bob", "Bob       "},
        {"  Miru teo ", "Miru teo  "},
        {"\xe3\x80\x80" "Bob", "\x81\x40" "Bob     "},   // an ideographic space is the player's own
        {"          ", "          "},
        {"", "          "},
    };
    for (const Case& c : cases) {
        Game g;
        g.start();
        FOM& f = g.fom();
        f.mnu1[1].click();   // 無限モード
        g.startFlight();
        f.st.distance = 31;
        g.clock.advanceUntil([&] { return f.st.scene != QString(); }, 30'000);
        g.dialogs.answers.push_back(QString::fromUtf8(c.typed));
        g.clickLabel();
        ASSERT_EQ(g.dialogs.shown.size(), 1u) << c.typed;
        f.requestClose();
        const QByteArray file = g.readFile(QStringLiteral("scr.dat"));
        ASSERT_EQ(file.size(), 60) << c.typed;
        EXPECT_EQ(file.left(10), c.saved) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(file.mid(10, 2), QByteArray("\x1f\x00", 2)) << c.typed;
    }
}
