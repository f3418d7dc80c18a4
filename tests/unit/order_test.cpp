// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The order of the steps of the start-up, the shutdown and the new game, as
// the sound control and the score file see them, in one sequence.

#include "test_platform.h"

#include <gtest/gtest.h>
#include <algorithm>

using testing_support::Game;
using testing_support::ShownBox;

namespace {

std::vector<QString> fileWrites(const std::vector<QString>& journal)
{
    std::vector<QString> out;
    for (const QString& e : journal)
        if (e.startsWith(QStringLiteral("file write")))
            out.push_back(e);
    return out;
}

const std::vector<QString> kWritesOfTheTable = {"file write 1", "file write 2", "file write 3",
                                                "file write 4", "file write 5"};

} // namespace

TEST(StartUpOrder, TuneThenStarsThenNormalModeThenTheTableLast)
{
    Game g;
    g.sound.lengthMs = 4321;
    // What stands at the moment the tune is opened and the score file is opened.
    struct Seen {
        bool starCopies = false;
        bool infiniteTicked = false;
        int loopInterval = -1;
        bool labelAt13 = false;
        bool heroAtTheBack = false;
        bool seeded = false;
        bool newGameRan = false;
    };
    Seen atTune, atTable;
    auto seeNow = [&](Seen& s) {
        FOM& f = g.fom();
        s.starCopies = f.SHP[1] && f.SHP[2] && f.SHP[3];
        s.infiniteTicked = f.mnu1[1].checked();
        s.loopInterval = f.MMCTIM->interval();
        s.labelAt13 = f.LBl.fontPointSize() == 13;
        s.heroAtTheBack = f.window.canvas().stacking().front() == &f.IMG;
        s.seeded = g.random.seeds == 1;
        s.newGameRan = f.st.scene.has_value();
    };
    g.onJournal = [&](const QString& e) {
        if (e == "sound open")
            seeNow(atTune);
        if (e == "file open")
            seeNow(atTable);
    };
    g.start();

    EXPECT_EQ(g.journal,
              (std::vector<QString>{"sound file", "sound open", "sound length", "file open",
                                    "file read 1", "file read 2", "file read 3", "file read 4",
                                    "file read 5"}))
        << "the first new game neither plays the tune nor touches the file";
    EXPECT_EQ(g.sound.fileName, g.dir() + "/o.wav");

    // The tune comes after the layout and before the stars.
    EXPECT_TRUE(atTune.seeded);
    EXPECT_TRUE(atTune.labelAt13);
    EXPECT_TRUE(atTune.heroAtTheBack);
    EXPECT_FALSE(atTune.starCopies);
    EXPECT_TRUE(atTune.infiniteTicked) << "the layout's tick is cleared after the stars";
    EXPECT_EQ(atTune.loopInterval, 0);
    // The table comes last of all.
    EXPECT_TRUE(atTable.starCopies);
    EXPECT_FALSE(atTable.infiniteTicked);
    EXPECT_EQ(atTable.loopInterval, 4321);
    EXPECT_FALSE(atTable.newGameRan);
}

TEST(ShutdownOrder, TheTuneIsClosedBeforeTheTableIsWrittenAndTheFileClosedLast)
{
    // At the title, in a flight, on a death page: always the same order.
    for (const char* where : {"title", "flight", "death"}) {
        Game g;
        g.start();
        if (std::string(where) != "title")
            g.startFlight();
        if (std::string(where) == "death")
            g.clock.advanceUntil([&] { return g.fom().st.scene != QString(); }, 30'000);
        const size_t before = g.journal.size();
        g.fom().requestClose();
        const std::vector<QString> shutdown(g.journal.begin() + long(before), g.journal.end());
        ASSERT_FALSE(shutdown.empty()) << where;
        EXPECT_EQ(shutdown.front(), "sound close") << where;
        EXPECT_EQ(fileWrites(shutdown), kWritesOfTheTable) << where;
        EXPECT_EQ(shutdown.back(), "file close") << where;
        EXPECT_EQ(std::count(shutdown.begin(), shutdown.end(), QString("sound close")), 1) << where;
        EXPECT_EQ(g.endedWith, std::vector<int>{0}) << where;
    }
}

TEST(ShutdownOrder, AnErrorWritesTheTableBeforeItsBoxIsShown)
{
    Game g;
    g.start();
    g.removeFile("open0.bmp");
    std::vector<QString> atTheBox;
    g.dialogs.whileOpen = [&](const ShownBox&) { atTheBox = g.journal; };
    g.clickLabel();
    ASSERT_EQ(g.dialogs.shown.size(), 1u);
    EXPECT_EQ(g.dialogs.shown[0].kind, ShownBox::Error);
    EXPECT_EQ(fileWrites(atTheBox), kWritesOfTheTable);
    ASSERT_FALSE(atTheBox.empty());
    EXPECT_EQ(atTheBox.back(), "sound close") << "the tune is closed after the table is safe";
    EXPECT_EQ(g.endedWith, std::vector<int>{1});
}

TEST(ShutdownOrder, AnExitWithoutTheShutdownWritesTheTableAndHandlesNothingAfter)
{
    // As when the X connection breaks in mid-flight: the exit's save runs,
    // and whatever still reaches the window then changes nothing.
    Game g;
    g.start();
    g.startFlight();
    const size_t before = g.journal.size();
    g.fom().saveBeforeExit();
    const std::vector<QString> atExit(g.journal.begin() + long(before), g.journal.end());
    EXPECT_EQ(fileWrites(atExit), kWritesOfTheTable);
    ASSERT_FALSE(atExit.empty());
    EXPECT_EQ(atExit.back(), "file close");

    const GameState st = g.fom().st;
    g.clock.advance(2000);   // four gravity ticks, were they handled
    g.clickLabel();
    g.fom().requestClose();
    EXPECT_EQ(g.journal.size(), before + atExit.size()) << "the file and the tune are left alone";
    EXPECT_EQ(g.fom().st.altitude, st.altitude);
    EXPECT_EQ(g.fom().st.wingFrame, st.wingFrame);
    EXPECT_TRUE(g.endedWith.empty()) << "exit() ends the program, not the window";
}

TEST(NewGameOrder, TheFlightIsOfferedFirstWhileItsStateStillStands)
{
    Game g;
    g.start();
    g.fom().mnu1[1].click();   // infinite mode, so that 40 can be flown
    g.startFlight();
    g.fom().st.distance = 40;
    struct Seen {
        std::optional<QString> scene;
        bool gravityOn = false;
        bool starsOn = false;
        bool infiniteEnabled = true;
        bool titleShown = true;
        int draws = 0;
    } seen;
    g.dialogs.whileOpen = [&](const ShownBox&) {
        FOM& f = g.fom();
        seen = {f.st.scene, f.miruteoTIM->enabled(), f.SHPTIM->enabled(), f.mnu1[1].enabled(),
                f.SEimg.visible(), g.random.draws};
    };
    const int drawsBefore = g.random.draws;
    g.fom().mnu2.click();
    ASSERT_EQ(g.dialogs.shown.size(), 1u);
    EXPECT_EQ(seen.scene, QString()) << "the prompt comes before the scene is reset";
    EXPECT_TRUE(seen.gravityOn);
    EXPECT_TRUE(seen.starsOn);
    EXPECT_FALSE(seen.infiniteEnabled);
    EXPECT_FALSE(seen.titleShown);
    EXPECT_EQ(seen.draws, drawsBefore) << "the stars are placed after the prompt";
    EXPECT_EQ(g.random.draws, drawsBefore + 20);
    EXPECT_EQ(g.fom().st.ranking[0].score, 40);
    EXPECT_EQ(g.fom().st.scene, QString::fromLatin1("open"));
}

namespace {

// A whole game, the same with the sound cues on and off: what the sound
// control and the score file were asked, the boxes shown, and the state of
// the flight after every tick and click, each with its time.
struct WholeGame {
    std::vector<QString> journal;
    std::vector<QString> trace;
    std::vector<QString> boxes;
    size_t cuesTold = 0;
};

WholeGame playWholeGame(bool withCues)
{
    Game g;
    g.sound.lengthMs = 3000;   // the tune loops on its timer
    g.dialogs.answers = {QStringLiteral("HOSHI")};
    WholeGame out;
    g.start();
    FOM& f = g.fom();
    if (withCues)
        f.setCueDevice(&g.cues);
    const auto note = [&] {
        const QRectF hero(f.IMG.left(), f.IMG.top(), f.IMG.width(), f.IMG.height());
        out.trace.push_back(QStringLiteral("%1 a%2 d%3 r%4 g%5 w%6 s%7 p%8 t%9/%10 %11 %12,%13 %14x%15 %16")
                                .arg(g.clock.nowMs())
                                .arg(f.st.altitude)
                                .arg(f.st.distance)
                                .arg(f.st.downRate)
                                .arg(f.st.growth)
                                .arg(f.st.wingFrame)
                                .arg(f.st.scene.value_or(QStringLiteral("-")))
                                .arg(f.st.page)
                                .arg(f.miruteoTIM->enabled())
                                .arg(f.miruteoTIM->interval())
                                .arg(f.LBl.text())
                                .arg(hero.left())
                                .arg(hero.top())
                                .arg(hero.width())
                                .arg(hero.height())
                                .arg(f.IMG.visible()));
    };
    const auto click = [&] {
        g.clickLabel();
        note();
    };
    // Ticks until the flight ends, a beat whenever he is below `keepAbove`
    // and, from `stopAt` on, no more beats.
    const auto fly = [&](int keepAbove, int stopAt) {
        while (f.st.scene == QString()) {
            if (!g.clock.step())
                return;
            note();
            if (f.st.scene == QString() && f.st.altitude < keepAbove && f.st.distance < stopAt)
                click();
        }
    };
    // Story, a flight to the goal, the ending, the new game.
    for (int i = 0; i < 3; ++i)
        click();
    fly(50, 1000);
    while (f.st.scene != QStringLiteral("open"))
        click();
    // Infinite mode: past a checkpoint, then a fall; the prompt at the next game.
    f.mnu1[1].click();
    for (int i = 0; i < 3; ++i)
        click();
    fly(45, 55);
    click();   // the death page
    click();   // the new game: the prompt
    // The tune off and on, a flight too high until the wings are gone.
    f.mnu1[0].click();
    g.clock.advance(700);
    f.mnu1[0].click();
    for (int i = 0; i < 3; ++i)
        click();
    fly(110, 1000);
    click();
    f.mnu3.click();   // the ranking box
    f.requestClose();
    note();
    out.journal = g.journal;
    for (const auto& box : g.dialogs.shown)
        out.boxes.push_back(box.title + QLatin1Char('|') + box.text);
    out.cuesTold = g.cues.told.size();
    return out;
}

} // namespace

TEST(CueOrder, AWholeGameGoesStepForStepTheSameWithTheCuesOnAndOff)
{
    const WholeGame off = playWholeGame(false);
    const WholeGame on = playWholeGame(true);
    EXPECT_EQ(off.cuesTold, 0u);
    EXPECT_GT(on.cuesTold, 300u) << "the cues did sound in the game played with them";
    EXPECT_EQ(on.journal, off.journal);
    EXPECT_EQ(on.boxes, off.boxes);
    ASSERT_EQ(on.trace.size(), off.trace.size());
    for (size_t i = 0; i < on.trace.size(); ++i)
        ASSERT_EQ(on.trace[i], off.trace[i]) << "step " << i;
    // The game did what it was scripted to: a goal, a fall with its prompt,
    // the wings gone, and the table written at the close.
    const auto has = [&](const char* what) {
        return std::any_of(off.trace.begin(), off.trace.end(),
                           [&](const QString& t) { return t.contains(QString::fromLatin1(what)); });
    };
    EXPECT_TRUE(has(" send "));
    EXPECT_TRUE(has(" sotiru2 "));
    EXPECT_TRUE(has(" sotiru1 "));
    ASSERT_EQ(off.boxes.size(), 2u);
    EXPECT_TRUE(off.boxes[0].startsWith(QStringLiteral("1位|")));
    EXPECT_EQ(fileWrites(off.journal), kWritesOfTheTable);
}
