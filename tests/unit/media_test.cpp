// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The tune's loop and the stars, on the virtual clock.

#include "media/star_palette.h"
#include "test_platform.h"

#include <gtest/gtest.h>

using testing_support::Game;
using testing_support::SoundCommand;

namespace {

// Runs whole games on a virtual clock with queued random numbers, so that times, draws and star
// boxes can be compared exactly. The tune tests read the log of sound commands, each with its time
// in milliseconds. The star tests queue five numbers per star before the game starts, because the
// first new game already places the stars, and then make them shrink either by moving the clock or
// by calling the timer's handler directly.
struct Tune : ::testing::Test {
    void SetUp() override
    {
        // Set before the test body calls start(), which takes the loop's interval from this
        // length; a test that needs another length overwrites it first.
        g.sound.lengthMs = 1000;
    }
    std::vector<SoundCommand> since(size_t from) const
    {
        return {g.sound.commands.begin() + long(from), g.sound.commands.end()};
    }
    Game g;
};

} // namespace

TEST_F(Tune, SilentForOneLengthThenRestartedEveryLength)
{
    g.start();
    EXPECT_EQ(g.sound.fileName, g.dir() + "/o.wav");
    EXPECT_EQ(g.sound.commands, (std::vector<SoundCommand>{{"open", 0}}));
    // 3.5 lengths hold three whole ones, so the loop ticks at 1000, 2000 and 3000; the next tick
    // would come at 4000. Each tick rewinds before it plays.
    g.clock.advance(3500);
    const std::vector<SoundCommand> expected = {
        {"open", 0}, {"prev", 1000}, {"play", 1000}, {"prev", 2000}, {"play", 2000}, {"prev", 3000}, {"play", 3000}};
    EXPECT_EQ(g.sound.commands, expected);
}

TEST_F(Tune, ALengthOfZeroNeverTicks)
{
    g.sound.lengthMs = 0;
    g.start();
    g.fom().mnu1[0].click();
    g.fom().mnu1[0].click();   // on: plays once
    // A minute without one more command: an interval of 0 means no ticks, not endless ones. The
    // stop, prev and play come from the two clicks alone.
    g.clock.advance(60'000);
    EXPECT_EQ(g.sound.words(), (std::vector<QString>{"open", "stop", "prev", "play"}));
}

TEST_F(Tune, GameEventsNeverTouchTheTune)
{
    g.sound.lengthMs = 100'000;   // no loop tick within this test
    g.start();
    g.startFlight();
    // One short of the goal: with the wings at frame 2, the next click brings the distance to 30.
    g.fom().st.distance = 29;
    g.fom().st.wingFrame = 2;
    g.clickLabel();   // the goal
    g.clickLabel();
    g.clickLabel();   // new game
    g.startFlight();
    // An empty scene means the flight is on, and without beats he falls. The limit of 30 s is
    // below the 100 s length, so the loop stays silent even in the longest wait.
    g.clock.advanceUntil([&] { return g.fom().st.scene != QString(); }, 30'000);   // a death
    g.clickLabel();
    g.fom().mnu2.click();
    EXPECT_EQ(g.sound.words(), (std::vector<QString>{"open"}));
}

namespace {

// Star placement draws r1..r5: colour, left, top, width, height.
void queuePlacement(Game& g, float colour, float left, float top, float width, float height)
{
    for (float r : {colour, left, top, width, height})
        g.random.queued.push_back(r);
}

} // namespace

TEST(Stars, EachNewGamePlacesTheFourInOrderWithFiveDrawsEach)
{
    Game g;
    // Star 0 .. 3 of the first new game.
    queuePlacement(g, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    queuePlacement(g, 0.999999f, 0.999999f, 0.999999f, 0.999999f, 0.999999f);
    // The colour draw is multiplied by 15, left and top by 100 and the sides by 30, then cut to
    // whole numbers, with 1 added to left and top: 8.5 gives colour 8, 25.5 gives left 26, 75.5
    // gives top 76, 15.3 gives width 15 and 3.5 gives height 3. The products stay clear of whole
    // numbers, so float error cannot tip them.
    queuePlacement(g, 8.5f / 15, 0.255f, 0.755f, 0.51f, 3.5f / 30);
    queuePlacement(g, 13.5f / 15, 0.505f, 0.505f, 2.5f / 30, 29.5f / 30);
    g.start();
    FOM& f = g.fom();
    EXPECT_EQ(g.random.draws, 20);
    struct Want { QColor colour; QRectF box; };
    const Want want[] = {
        {QColor(0, 0, 0), QRectF(1, 1, 0, 0)},
        {QColor(255, 255, 0), QRectF(100, 100, 29, 29)},   // never colour 15
        {QColor(128, 128, 128), QRectF(26, 76, 15, 3)},
        {QColor(255, 0, 255), QRectF(51, 51, 2, 29)},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.SHP[i]->fillColor(), want[i].colour);
        EXPECT_EQ(f.SHP[i]->box(), want[i].box);
        // Placed but hidden: the stars show once a flight starts.
        EXPECT_FALSE(f.SHP[i]->visible());
    }
    f.mnu2.click();
    EXPECT_EQ(g.random.draws, 40);
}

TEST(Stars, PaletteNeverHoldsBrightWhite)
{
    for (const QColor& c : kStarPalette)
        EXPECT_NE(c, QColor(255, 255, 255));
    EXPECT_EQ(kStarPalette.size(), 15u);
}

TEST(Stars, AStarPlaced29WideShrinks27TimesThenMovesOnThe28thTick)
{
    Game g;
    queuePlacement(g, 0.5f, 0.1f, 0.2f, 29.5f / 30, 3.0f / 30);   // star 0: 29 wide, 3 high
    for (int i = 0; i < 3; ++i)
        queuePlacement(g, 0.5f, 0.5f, 0.5f, 0.99f, 0.99f);       // stars 1-3: 29 wide
    g.start();
    FOM& f = g.fom();
    g.startFlight();
    platform::Shape& star = *f.SHP[0];
    std::vector<float> widths;
    for (int tick = 1; tick <= 27; ++tick) {
        ASSERT_TRUE(g.clock.step());
        // step() stops at whichever timer is due next, so this goes on to the next whole multiple
        // of the stars' period. It relies on their timer having started on such a multiple.
        while (g.clock.nowMicros() % platform::kFastestPeriodMicros != 0)
            g.clock.step();   // a gravity tick fell in between
        widths.push_back(star.width());
        // Star 0 began 29 wide and 3 high, and the first shrink makes it 28 by 28: the height is
        // taken from the new width.
        EXPECT_EQ(star.height(), star.width()) << "square after each shrink";
        EXPECT_EQ(star.left(), 11);
        EXPECT_EQ(star.top(), 21);
    }
    EXPECT_EQ(widths.front(), 28);
    EXPECT_EQ(widths.back(), 2);
    const int drawsBefore = g.random.draws;
    // Star 0 is placed first and takes these five: 70.5 gives 70 + 1 = 71, and 0.205 * 30 = 6.15
    // gives 6. The other three stars draw past the queue.
    queuePlacement(g, 0.0f, 0.705f, 0.705f, 0.205f, 0.205f);
    g.clock.advance(platform::kFastestPeriodMicros / 1000.0);
    // All four were placed 29 wide: the 28th tick places each anew.
    EXPECT_EQ(g.random.draws, drawsBefore + 20);
    EXPECT_EQ(star.box(), QRectF(71, 71, 6, 6));
}

TEST(Stars, SmallStarsMoveAtTheNextTickWhateverTheirHeight)
{
    for (float width : {0.0f, 1.0f, 2.0f}) {
        Game g;
        g.start();
        FOM& f = g.fom();
        g.startFlight();
        // Gives every star a width well above 2, so that the random sizes from the start cannot
        // add draws of their own; star 2 is then the one star that moves.
        for (auto& s : f.SHP)
            s->move(10, 10, 20, 20);
        f.SHP[2]->move(10, 10, width, 29);
        const int draws = g.random.draws;
        f.dispatch([&] { f.SHPTIM_Timer(); });
        EXPECT_EQ(g.random.draws, draws + 5) << width;
        EXPECT_EQ(f.SHP[0]->width(), 19);
    }
}

TEST(Stars, ShrinkRoundsHalvesToEven)
{
    Game g;
    g.start();
    FOM& f = g.fom();
    struct Case { float w; float after; };
    // The width is rounded first and then reduced by 1: 2.5 goes to 2 and then 1, 3.5 to 4 and
    // then 3. Subtracting first would turn 3.5 into 2.5 and then 2. A width of 2.5 still shrinks,
    // so the limit of 2 is compared with the unrounded width.
    for (Case c : {Case{2.5f, 1.0f}, Case{3.5f, 3.0f}, Case{4.4f, 3.0f}, Case{4.6f, 4.0f}}) {
        for (auto& s : f.SHP)
            s->move(1, 1, 10, 10);
        f.SHP[1]->move(1, 1, c.w, 9);
        f.dispatch([&] { f.SHPTIM_Timer(); });
        EXPECT_EQ(f.SHP[1]->width(), c.after) << c.w;
        EXPECT_EQ(f.SHP[1]->height(), c.after);
    }
}

TEST(Stars, MomentsOfTheFlight)
{
    auto visibleStars = [](FOM& f) {
        int n = 0;
        for (auto& s : f.SHP)
            n += s->visible();
        return n;
    };
    {   // the flight start with 背景効果 unticked: none, timer off
        Game g;
        g.start();
        // The item starts ticked, so a single click unticks it.
        g.fom().mnu1[2].click();
        g.startFlight();
        EXPECT_EQ(visibleStars(g.fom()), 0);
        EXPECT_FALSE(g.fom().SHPTIM->enabled());
        // ticked during the flight: shown at once, twinkling
        g.fom().mnu1[2].click();
        EXPECT_EQ(visibleStars(g.fom()), 4);
        EXPECT_TRUE(g.fom().SHPTIM->enabled());
        // unticked again: hidden, still, keeping their places
        const QRectF box = g.fom().SHP[3]->box();
        g.fom().mnu1[2].click();
        EXPECT_EQ(visibleStars(g.fom()), 0);
        EXPECT_FALSE(g.fom().SHPTIM->enabled());
        g.clock.advance(500);
        EXPECT_EQ(g.fom().SHP[3]->box(), box);
    }
    {   // a death leaves them twinkling; the item then changes only its mark
        Game g;
        g.start();
        g.startFlight();
        g.clock.advanceUntil([&] { return g.fom().st.scene != QString(); }, 30'000);
        ASSERT_EQ(g.fom().st.scene, QString::fromLatin1("otiru2"));
        EXPECT_TRUE(g.fom().SHPTIM->enabled());
        g.fom().mnu1[2].click();
        EXPECT_FALSE(g.fom().mnu1[2].checked());
        EXPECT_EQ(visibleStars(g.fom()), 4);
        EXPECT_TRUE(g.fom().SHPTIM->enabled());
        const int draws = g.random.draws;
        // Draws happen only when a star of width 2 or less is placed anew, so the wait must be
        // long enough for at least one star to shrink that far.
        g.clock.advance(1000);
        EXPECT_GT(g.random.draws, draws) << "still twinkling";
        g.clickLabel();   // the new game hides them
        EXPECT_EQ(visibleStars(g.fom()), 0);
        EXPECT_FALSE(g.fom().SHPTIM->enabled());
    }
    {   // outside a flight: only the mark
        Game g;
        g.start();
        g.clickLabel();
        // Two clicks bring the mark back to ticked, and even that must not show the stars on a
        // story page.
        g.fom().mnu1[2].click();
        g.fom().mnu1[2].click();
        EXPECT_TRUE(g.fom().mnu1[2].checked());
        EXPECT_EQ(visibleStars(g.fom()), 0);
        EXPECT_FALSE(g.fom().SHPTIM->enabled());
    }
}
