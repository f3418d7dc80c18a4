// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Long runs on the virtual clock: a whole infinite-mode flight to its goal,
// and a thousand new games with the heap staying where it was.

#include "robust_support.h"

#include <gtest/gtest.h>

using namespace robust;
using testing_support::Game;

// From distance 1 to 30000 with the wings beaten whenever he sinks below the
// middle and the gravity timer left to tick otherwise; the stars twinkle
// throughout. Every checkpoint gives a fresh start, and no value leaves its
// range on the way.
TEST(Soak, InfiniteFlightToTheGoalThroughEveryCheckpoint)
{
    Game g;
    g.start();
    FOM& f = g.fom();
    f.mnu1[1].click();
    ASSERT_TRUE(f.mnu1[1].checked()) << "infinite mode";
    g.startFlight();
    ASSERT_EQ(f.st.scene, QString());

    int gravityTicks = 0;
    const auto tick = f.miruteoTIM->onTick;
    f.miruteoTIM->onTick = [&] {
        ++gravityTicks;
        tick();
    };

    int checkpoints = 0, beats = 0, outOfRange = 0;
    int16_t lastDistance = f.st.distance;
    const auto inRange = [&] {
        return f.st.altitude >= -9 && f.st.altitude <= 129 && f.st.downRate >= 1 && f.st.downRate <= 10
               && f.st.growth >= 0 && f.st.growth <= 24;
    };
    while (f.st.scene == QString() && g.endedWith.empty()) {
        if (f.st.altitude <= 60) {
            const int intervalBefore = f.miruteoTIM->interval();
            g.clickHero();
            ++beats;
            if (f.st.distance != lastDistance) {
                ASSERT_EQ(f.st.distance, lastDistance + 1);
                lastDistance = f.st.distance;
                if (f.st.distance % 50 == 0 && f.st.distance != 30000) {
                    ++checkpoints;
                    EXPECT_EQ(f.st.altitude, 50) << f.st.distance;
                    EXPECT_EQ(f.st.downRate, 1) << f.st.distance;
                    EXPECT_EQ(f.st.growth, 0) << f.st.distance;
                    EXPECT_EQ(f.miruteoTIM->interval(), intervalBefore + 200) << f.st.distance;
                }
            }
        } else {
            const int before = gravityTicks;
            ASSERT_TRUE(g.clock.advanceUntil([&] { return gravityTicks > before; }, 10'000));
        }
        if (!inRange() && ++outOfRange < 5)
            ADD_FAILURE() << "distance " << f.st.distance << ": altitude " << f.st.altitude << ", downRate "
                          << f.st.downRate << ", growth " << f.st.growth;
    }
    EXPECT_EQ(outOfRange, 0);
    EXPECT_TRUE(g.endedWith.empty());
    EXPECT_TRUE(g.dialogs.shown.empty());
    EXPECT_EQ(f.st.distance, 30000);
    EXPECT_EQ(f.st.scene, QString::fromLatin1("end"));
    EXPECT_EQ(checkpoints, 599);
    EXPECT_EQ(beats, 2 * 29999);
    // The first ending page, word for word (the blanks ideographic spaces).
    EXPECT_EQ(f.LBl.text(), QString::fromUtf16(u"\r\nほしにおりたつと\r\nそこは\r\nあれはてた\u3000さばくの\u3000ちでした"));
    EXPECT_EQ(g.storyColour(), testing_support::pictureColour("end0.bmp"));

    // The ending's pages, then the new game that offers 30000 to the table.
    g.dialogs.answers.push_back(QStringLiteral("FAR"));
    for (int i = 0; i < 3; ++i)
        g.clickLabel();
    EXPECT_EQ(f.st.scene, QString::fromLatin1("open"));
    EXPECT_EQ(f.st.ranking[0].score, 30000);
    g.fom().requestClose();
    EXPECT_EQ(g.endedWith, std::vector<int>{0});
    EXPECT_EQ(g.readFile("scr.dat").left(12).toHex().toStdString(),
              record("FAR       ", 30000).toHex().toStdString());
}

// A thousand new games in a row, each with the story clicked through and a
// few seconds of flight: the heap in use afterwards is where it was after
// the first fifty. (LeakSanitizer checks the same under the sanitizer build.)
TEST(Soak, AThousandNewGamesKeepTheHeapFlat)
{
    Game g;
    g.start();
    const auto oneGame = [&] {
        g.fom().mnu2.click();
        g.startFlight();
        for (int i = 0; i < 6; ++i) {
            g.clickHero();
            g.clock.advance(250);
        }
    };
    for (int i = 0; i < 50; ++i)
        oneGame();
    const size_t settled = heapInUse();
    for (int i = 0; i < 1000; ++i)
        oneGame();
    const size_t after = heapInUse();
    EXPECT_TRUE(g.endedWith.empty());
    EXPECT_TRUE(g.dialogs.shown.empty());
    // Measured flat to the byte; a leak of even 8 bytes a game would show as 8000.
    EXPECT_LT(after, settled + 4 * 1024) << "settled " << settled << ", after " << after;
    g.fom().requestClose();
    EXPECT_EQ(g.endedWith, std::vector<int>{0});
}
