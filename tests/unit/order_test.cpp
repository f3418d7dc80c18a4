// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The order of the steps of the start-up, the shutdown and the new game, as
// the sound control and the score file see them, in one sequence.

#include "test_platform.h"

#include <gtest/gtest.h>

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
