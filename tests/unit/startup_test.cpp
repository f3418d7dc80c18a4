// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The start-up, the first new game, the restart command and the shutdown.

#include "test_platform.h"

#include <QMenuBar>
#include <gtest/gtest.h>

using testing_support::Game;
using testing_support::ShownBox;
using testing_support::pictureColour;

namespace {

// Both ways into a new game, the first start and a restart in mid-flight, must end in this same
// state. The restart gives it the harder test, because a field the new game forgot to reset would
// still hold its flight value there. The checks are EXPECT, so one run reports each field that
// differs.
void expectNewGameState(FOM& f)
{
    EXPECT_EQ(f.st.scene, QString::fromLatin1("open"));
    EXPECT_EQ(f.st.page, 0);
    EXPECT_EQ(f.st.altitude, 50);
    EXPECT_EQ(f.st.distance, 1);
    EXPECT_EQ(f.st.downRate, 1);
    EXPECT_EQ(f.st.growth, 0);
    EXPECT_EQ(f.st.wingFrame, 1);
    EXPECT_TRUE(f.LBl.visible());
    // The stacking list runs from back to front, so back() is the control in front of the others.
    EXPECT_EQ(f.window.canvas().stacking().back(), &f.LBl);
    EXPECT_EQ(f.LBl.text(), QString());
    EXPECT_EQ(f.LBl.textColor(), QColor(0, 0, 0));
    EXPECT_EQ(f.LBl.alignment(), platform::Label::Align::Centre);
    EXPECT_TRUE(f.SEimg.visible());
    EXPECT_FALSE(f.IMG.visible());
    EXPECT_EQ(f.IMG.picture(), f.E[0].picture());
    EXPECT_EQ(f.IMG.box(), QRectF(0, 50, 10, 30));
    EXPECT_FALSE(f.miruteoTIM->enabled());
    // The intervals are checked while the timers are stopped: a restart has to restore them as
    // well as switch the timers off.
    EXPECT_EQ(f.miruteoTIM->interval(), 500);
    EXPECT_FALSE(f.SHPTIM->enabled());
    EXPECT_EQ(f.SHPTIM->interval(), 1);
    for (auto& star : f.SHP)
        EXPECT_FALSE(star->visible());
    EXPECT_TRUE(f.mnu1[1].enabled());
}

} // namespace

TEST(StartUp, FirstNewGameShowsTheTitleWithEverythingReset)
{
    Game g;
    g.start();
    FOM& f = g.fom();
    expectNewGameState(f);
    EXPECT_EQ(g.storyColour(), pictureColour("stt.bmp"));
    EXPECT_TRUE(f.mnu1[0].checked());
    EXPECT_FALSE(f.mnu1[1].checked());
    EXPECT_TRUE(f.mnu1[2].checked());
    EXPECT_TRUE(g.dialogs.shown.empty()) << "distance 0 never asks for a name";
    EXPECT_EQ(f.E[0].picture().size(), QSize(100, 100));
    EXPECT_NE(f.E[0].picture(), f.E[1].picture());
    EXPECT_EQ(f.window.windowTitle(), QStringLiteral("ホシワタリ"));
    EXPECT_EQ(g.random.seeds, 1);
    // NoGravityOrStarTickBeforeTheFlight counts from this same 20, so a change in the draws made
    // at start-up has to be carried into both tests.
    EXPECT_EQ(g.random.draws, 20);
    EXPECT_TRUE(g.endedWith.empty());
}

TEST(StartUp, LaysOutTheControlsAndStacksTheLabelInFront)
{
    Game g;
    g.start();
    FOM& f = g.fom();
    EXPECT_EQ(f.LBl.box(), QRectF(0, 0, 100, 100));
    EXPECT_EQ(f.SEimg.box(), QRectF(0, 0, 100, 100));
    EXPECT_EQ(f.LBl.fontPointSize(), 13);
    // The hero went to the back before the copies of star 0 were made, the
    // stars behind the story picture (the ending's stars stay off it); the
    // label came to the front at the new game.
    const auto& stack = f.window.canvas().stacking();
    // Listed from back to front and compared by address, so a copy of a star cannot stand in for
    // star 0 itself. The base-class pointer lets pictures and the label share one list.
    const std::vector<platform::Control*> expected = {
        &f.IMG, &f.E[1], &f.E[0], f.SHP[0].get(), f.SHP[1].get(), f.SHP[2].get(),
        f.SHP[3].get(), &f.SEimg, &f.LBl};
    EXPECT_EQ(stack, expected);
    // A click anywhere lands on the label.
    for (QPointF p : {QPointF(0, 0), QPointF(50, 50), QPointF(99.9, 99.9)})
        EXPECT_EQ(f.window.canvas().controlAt(p), &f.LBl);
}

TEST(StartUp, WindowIsSquareAtHalfTheScreenHeight)
{
    struct Case { int screen; int outer; };
    // The odd height tells rounding from truncation: 767 / 2 is 383.5 and must give 384, where
    // integer division would give 383.
    for (Case c : {Case{768, 384}, Case{1080, 540}, Case{767, 384}}) {
        Game g;
        g.screenHeight = c.screen;
        g.start();
        EXPECT_EQ(g.fom().window.outerSize(), QSize(c.outer, c.outer)) << c.screen;
    }
}

TEST(StartUp, ProgramFolderEndsInExactlyOneSeparator)
{
    Game g;
    g.start();
    EXPECT_EQ(g.fom().st.appDir, g.dir() + "/");
    // The equality above would also hold if dir() itself ended in a separator; this line rules
    // that out.
    EXPECT_FALSE(g.fom().st.appDir.endsWith("//"));
}

TEST(StartUp, MenuBarHasItsFourEntriesInOrder)
{
    Game g;
    g.start();
    QList<QAction*> bar = g.fom().window.menuBar()->actions();
    // Fatal on failure, since the lines below index the list up to 3.
    ASSERT_EQ(bar.size(), 4);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("メニュウ"));
    EXPECT_EQ(bar[1]->text(), QStringLiteral("オプション"));
    EXPECT_EQ(bar[2]->text(), QStringLiteral("初期化スタート"));
    EXPECT_EQ(bar[3]->text(), QStringLiteral("ランキング"));
    // A null menu means the entry opens no submenu.
    EXPECT_EQ(bar[2]->menu(), nullptr);
    EXPECT_EQ(bar[3]->menu(), nullptr);
    QStringList first, second;
    for (QAction* a : bar[0]->menu()->actions())
        first << a->text();
    for (QAction* a : bar[1]->menu()->actions())
        second << a->text();
    EXPECT_EQ(first, QStringList({"遊び方", "バージョン", "音の練習"}));
    // The cues' switch and loudness after a separator (no text).
    EXPECT_EQ(second, QStringList({"ＢＧＭ", "無限モード", "背景効果", "", "音の手がかり", "音の手がかりの大きさ"}));
    QStringList steps;
    // The separator counts as an action: it takes index 3, the cues' switch 4 and the loudness 5.
    for (QAction* a : bar[1]->menu()->actions()[5]->menu()->actions())
        steps << a->text();
    EXPECT_EQ(steps, QStringList({"小", "中", "大"}));
}

TEST(StartUp, NoGravityOrStarTickBeforeTheFlight)
{
    Game g;
    g.start();
    // Long against the timers' intervals of 500 and 1, so a timer left running would have fired
    // many times.
    g.clock.advance(60'000);
    EXPECT_EQ(g.fom().st.altitude, 50);
    EXPECT_EQ(g.random.draws, 20) << "a star tick would have drawn numbers";
}

TEST(StartUp, MissingTitlePictureShowsTheErrorBoxAndEnds)
{
    Game g;
    // Has to come before start(), which loads the title picture.
    g.removeFile("stt.bmp");
    g.start();
    ASSERT_EQ(g.dialogs.shown.size(), 1u);
    const ShownBox& box = g.dialogs.shown[0];
    EXPECT_EQ(box.kind, ShownBox::Error);
    EXPECT_EQ(box.title, QStringLiteral("ホシワタリ"));
    EXPECT_TRUE(box.text.contains("stt.bmp"));
    EXPECT_TRUE(box.text.contains(g.file("stt.bmp")));
    EXPECT_EQ(g.endedWith, std::vector<int>{1});
    // Nothing after the failing step ran: the scene was never set.
    EXPECT_FALSE(g.fom().st.scene.has_value());
    // A start that succeeds makes 20 draws.
    EXPECT_EQ(g.random.draws, 0);
    // The table was written before the end.
    EXPECT_EQ(g.readFile("scr.dat"), QByteArray(60, '\0'));
}

TEST(Restart, MidFlightGoesBackToTheTitle)
{
    Game g;
    g.start();
    FOM& f = g.fom();
    g.startFlight();
    for (int i = 0; i < 7; ++i)
        g.clickLabel();
    g.clock.advance(1200);
    // Guards the set-up: the scene must be set and empty here. An optional without a value does
    // not equal QString(), so a scene never set would fail too.
    ASSERT_EQ(f.st.scene, QString());
    f.mnu2.click();
    expectNewGameState(f);
    EXPECT_EQ(g.storyColour(), pictureColour("stt.bmp"));
    // The story starts again from its first page.
    g.clickLabel();
    EXPECT_EQ(g.storyColour(), pictureColour("open0.bmp"));
    EXPECT_TRUE(g.sound.words() == std::vector<QString>({"open"})) << "the tune is left alone";
}

TEST(Restart, DuringTheStoryBringsBackTheTitleAtPageZero)
{
    Game g;
    g.start();
    // Two clicks leave the title, so the restart has a story in progress to undo.
    g.clickLabel();
    g.clickLabel();
    g.fom().mnu2.click();
    EXPECT_EQ(g.fom().st.page, 0);
    EXPECT_EQ(g.storyColour(), pictureColour("stt.bmp"));
}

TEST(Shutdown, ClosesTheTuneThenWritesTheTable)
{
    Game g;
    g.start();
    g.removeFile("scr.dat");   // shows the write happens at close, not before
    // Forgets the commands sent so far, so that words() holds just what closing sends.
    g.sound.commands.clear();
    g.fom().requestClose();
    EXPECT_EQ(g.sound.words(), std::vector<QString>({"close"}));
    EXPECT_EQ(g.readFile("scr.dat"), QByteArray(60, '\0'));
    // One entry means the program ended once; 0 is the normal exit, against 1 after the missing
    // picture.
    EXPECT_EQ(g.endedWith, std::vector<int>{0});
    // No event is handled after the end.
    g.clickLabel();
    EXPECT_EQ(g.fom().st.page, 0);
}
