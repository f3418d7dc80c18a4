// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The flight on the virtual clock: wing beats, gravity, melting, the two
// deaths, the goal, the checkpoints, and the pages that follow.

#include "test_platform.h"

#include <gtest/gtest.h>

using testing_support::Game;
using testing_support::pictureColour;

namespace {

// The lines of a text joined as the label shows them.
QString lines(std::initializer_list<const char16_t*> parts)
{
    QStringList out;
    for (const char16_t* p : parts)
        out << QString::fromUtf16(p);
    return out.join(QStringLiteral("\r\n"));
}

// The pages that end a flight, word for word; the blanks are ideographic
// spaces, written \u3000 so that they can be seen.
const QString kEnd0 = lines({u"", u"ほしにおりたつと", u"そこは", u"あれはてた\u3000さばくの\u3000ちでした"});
const QString kEnd1 = lines({u"", u"せいねんの\u3000あこがれた", u"きらきらひかる\u3000あのほしは",
                             u"とおいいところでしか", u"みられないものだったのです"});
const QString kWingsGone = lines({u"翼がなくなった", u"「もう・・・飛べない」"});
const QString kFallen = lines({u"望みも達せられぬまま", u"死んでしまった青年の魂は", u"永久に宇宙を彷徨うのです。"});

struct Flight : ::testing::Test {
    void SetUp() override
    {
        g.start();
        g.startFlight();
    }
    FOM& f() { return g.fom(); }
    // Wing beats through the label, as the player gives them.
    void beats(int n)
    {
        for (int i = 0; i < n; ++i)
            g.clickLabel();
    }
    Game g;
};

} // namespace

TEST_F(Flight, StartShowsTheHeroAndTheDistanceInWhiteAtTheLeft)
{
    EXPECT_EQ(f().st.scene, QString());
    EXPECT_EQ(f().st.page, 2);
    EXPECT_FALSE(f().SEimg.visible());
    EXPECT_TRUE(f().IMG.visible());
    EXPECT_TRUE(f().miruteoTIM->enabled());
    EXPECT_EQ(f().LBl.text(), "1");
    EXPECT_EQ(f().LBl.textColor(), QColor(255, 255, 255));
    EXPECT_EQ(f().LBl.alignment(), platform::Label::Align::Left);
    EXPECT_FALSE(f().mnu1[1].enabled());
    EXPECT_TRUE(f().SHPTIM->enabled());
    for (auto& star : f().SHP)
        EXPECT_TRUE(star->visible());
}

TEST_F(Flight, LeftAloneFallsToTheBottomOnTheFiftiethTickAt13110ms)
{
    int ticks = 0;
    const auto tick = f().miruteoTIM->onTick;
    f().miruteoTIM->onTick = [&] { ++ticks; tick(); };
    const double start = g.clock.nowMs();
    ASSERT_TRUE(g.clock.advanceUntil([&] { return f().st.scene != QString(); }, 60'000));
    EXPECT_EQ(ticks, 50);
    EXPECT_DOUBLE_EQ(g.clock.nowMs() - start, 13110);
    EXPECT_EQ(f().st.scene, QString::fromLatin1("otiru2"));
    EXPECT_EQ(f().st.altitude, 0);
    EXPECT_EQ(f().st.downRate, 1);
    // The death text at once, without a click; the page advanced once.
    EXPECT_EQ(f().LBl.text(), kFallen);
    EXPECT_EQ(f().st.page, 1);
    EXPECT_FALSE(f().miruteoTIM->enabled());
    EXPECT_EQ(f().miruteoTIM->interval(), 90) << "lowered also by the tick that ended the flight";
    // The hero stays where he was drawn; the stars keep twinkling.
    EXPECT_TRUE(f().IMG.visible());
    EXPECT_FALSE(f().SEimg.visible());
    EXPECT_TRUE(f().SHPTIM->enabled());
    // The next click is a new game.
    g.clickLabel();
    EXPECT_EQ(f().st.scene, QString::fromLatin1("open"));
    EXPECT_EQ(g.storyColour(), pictureColour("stt.bmp"));
}

TEST_F(Flight, GravityScheduleQuickensByTenDownTo90)
{
    std::vector<int> gaps;
    double last = g.clock.nowMs();
    const auto tick = f().miruteoTIM->onTick;
    f().miruteoTIM->onTick = [&] {
        gaps.push_back(int(g.clock.nowMs() - last));
        last = g.clock.nowMs();
        tick();
        beats(1);   // keep him up: wings beat between ticks
    };
    g.clock.advanceUntil([&] { return gaps.size() >= 45; }, 60'000);
    ASSERT_GE(gaps.size(), 45u);
    for (size_t i = 0; i < 41; ++i)
        EXPECT_EQ(gaps[i], 500 - 10 * int(i)) << i;
    for (size_t i = 41; i < gaps.size(); ++i)
        EXPECT_EQ(gaps[i], 90) << i;
}

TEST_F(Flight, AltitudeEdges)
{
    struct Case {
        int16_t from;
        int16_t change;
        const char* scene;      // "" still flying
        float heroTop;          // -1: not redrawn
        bool melts;
    };
    const Case cases[] = {
        {97, 3, "", -1, true},     // exactly 100 melts without a redraw
        {98, 3, "", -1, true},     // 101 as well
        {96, 3, "", 1, false},     // 99 draws at top 1
        {2, -1, "", 99, false},    // 1 draws at top 99
        {1, -1, "otiru2", -1, false},  // exactly 0 is the bottom
        {3, -12, "otiru2", -1, false},
    };
    for (const Case& c : cases) {
        Game game;
        game.start();
        game.startFlight();
        FOM& fm = game.fom();
        fm.st.altitude = c.from;
        const float oldTop = fm.IMG.top();
        const int16_t rate = fm.st.downRate;
        fm.dispatch([&] { fm.MIRUTEOITI_HENGE(c.change); });
        SCOPED_TRACE(c.from + c.change);
        EXPECT_EQ(fm.st.altitude, c.from + c.change) << "stored in every case";
        EXPECT_EQ(fm.st.scene, QString::fromLatin1(c.scene));
        if (c.heroTop >= 0) {
            EXPECT_EQ(fm.IMG.top(), c.heroTop);
        } else {
            EXPECT_EQ(fm.IMG.top(), oldTop);
        }
        EXPECT_EQ(fm.st.downRate, rate + (c.melts ? 1 : 0));
        if (c.melts) {
            EXPECT_EQ(fm.LBl.text(), QStringLiteral("つ、翼が溶ける"));
        }
    }
}

TEST_F(Flight, TenthMeltingEndsTheFlightWithTheWingsGone)
{
    f().st.altitude = 96;
    beats(1);   // drawn just below the top, at 99
    ASSERT_EQ(f().st.altitude, 99);
    const QRectF drawn = f().IMG.box();
    const auto frame = f().IMG.picture();
    for (int melt = 1; melt <= 9; ++melt) {
        f().dispatch([&] { f().MIRUTEOITI_HENGE(1); });
        ASSERT_EQ(f().st.scene, QString());
        EXPECT_EQ(f().st.downRate, 1 + melt);
    }
    EXPECT_EQ(f().st.downRate, 10);
    f().dispatch([&] { f().MIRUTEOITI_HENGE(1); });
    EXPECT_EQ(f().st.scene, QString::fromLatin1("otiru1"));
    EXPECT_EQ(f().LBl.text(), kWingsGone);
    EXPECT_FALSE(f().miruteoTIM->enabled());
    EXPECT_EQ(f().st.page, 1);
    // The hero stays where he was last drawn, melting never moved him; the
    // stars keep twinkling.
    EXPECT_TRUE(f().IMG.visible());
    EXPECT_EQ(f().IMG.box(), drawn);
    EXPECT_EQ(f().IMG.picture(), frame);
    EXPECT_FALSE(f().SEimg.visible());
    EXPECT_TRUE(f().SHPTIM->enabled());
}

TEST_F(Flight, BeatsFlipTheWingsAndCountEverySecondOne)
{
    EXPECT_EQ(f().IMG.picture(), f().E[0].picture());
    beats(1);
    EXPECT_EQ(f().st.wingFrame, 2);
    EXPECT_EQ(f().IMG.picture(), f().E[1].picture());
    EXPECT_EQ(f().st.distance, 1);
    EXPECT_EQ(f().st.altitude, 53);
    beats(1);
    EXPECT_EQ(f().st.wingFrame, 1);
    EXPECT_EQ(f().IMG.picture(), f().E[0].picture());
    EXPECT_EQ(f().st.distance, 2);
    EXPECT_EQ(f().LBl.text(), "2");
    EXPECT_EQ(f().st.growth, 1) << "even distance grows the hero";
    EXPECT_EQ(f().IMG.box(), QRectF(0, 100 - 56, 11, 31));
    beats(2);
    EXPECT_EQ(f().st.distance, 3);
    EXPECT_EQ(f().st.growth, 1);
}

TEST_F(Flight, GoalOnThe58thBeatShowsTheEndingWithoutLifting)
{
    for (int beat = 0; beat < 57; ++beat) {
        f().st.altitude = 10;   // keep him clear of the top
        beats(1);
    }
    ASSERT_EQ(f().st.distance, 29);
    ASSERT_EQ(f().st.growth, 14);
    const int16_t altitude = f().st.altitude;
    beats(1);
    EXPECT_EQ(f().st.distance, 30);
    EXPECT_EQ(f().st.altitude, altitude) << "the goal beat does not lift him";
    EXPECT_EQ(f().st.scene, QString::fromLatin1("end"));
    EXPECT_EQ(f().LBl.text(), kEnd0);
    EXPECT_EQ(f().LBl.textColor(), QColor(255, 0, 0));
    EXPECT_EQ(f().LBl.alignment(), platform::Label::Align::Centre);
    EXPECT_EQ(g.storyColour(), pictureColour("end0.bmp"));
    EXPECT_TRUE(f().SEimg.visible());
    EXPECT_FALSE(f().IMG.visible());
    EXPECT_FALSE(f().miruteoTIM->enabled());
    EXPECT_FALSE(f().SHPTIM->enabled());
    for (auto& star : f().SHP)
        EXPECT_TRUE(star->visible()) << "frozen, still shown";
    // Reached through the label: the page advanced twice.
    EXPECT_EQ(f().st.page, 2);
    g.clickLabel();
    EXPECT_EQ(f().LBl.text(), kEnd1);
    EXPECT_EQ(g.storyColour(), pictureColour("end1.bmp"));
    EXPECT_EQ(f().st.page, 3);
    g.clickLabel();
    EXPECT_EQ(f().st.scene, QString::fromLatin1("open"));
    EXPECT_EQ(f().st.page, 0);
}

TEST_F(Flight, GoalBeatWritesTheDistanceBeforeTheEndingPage)
{
    // Without the ending picture the goal beat stops at the page: what the
    // label holds then is what the beat wrote before handing over.
    g.removeFile("end0.bmp");
    f().st.distance = 29;
    f().st.wingFrame = 2;
    g.clickLabel();
    EXPECT_EQ(f().LBl.text(), "30");
    EXPECT_EQ(f().LBl.textColor(), QColor(255, 0, 0));
    EXPECT_EQ(g.endedWith, std::vector<int>{1});
}

TEST_F(Flight, GoalReachedByTheHeroOrTheWindowLeavesPageOne)
{
    for (int route = 0; route < 2; ++route) {
        Game game;
        game.start();
        game.startFlight();
        FOM& fm = game.fom();
        fm.st.distance = 29;
        fm.st.wingFrame = 2;
        if (route == 0)
            game.clickHero();
        else
            fm.window.canvas().onMouseDown(Qt::RightButton);
        ASSERT_EQ(fm.st.scene, QString::fromLatin1("end"));
        EXPECT_EQ(fm.st.page, 1);
        // The second ending page twice, then the new game.
        game.clickLabel();
        EXPECT_EQ(fm.LBl.text(), kEnd1);
        game.clickLabel();
        EXPECT_EQ(fm.LBl.text(), kEnd1);
        EXPECT_EQ(fm.st.page, 3);
        game.clickLabel();
        EXPECT_EQ(fm.st.scene, QString::fromLatin1("open"));
    }
}

TEST_F(Flight, InfiniteModeCheckpointsEveryFiftyAndTheGoalAt30000)
{
    Game game;
    game.start();
    FOM& fm = game.fom();
    fm.mnu1[1].click();
    ASSERT_TRUE(fm.mnu1[1].checked());
    game.startFlight();
    int checkpoints = 0;
    int16_t lastGrowthBeforeCheckpoint = -1;
    while (fm.st.scene == QString()) {
        const int16_t before = fm.st.distance;
        const int16_t growth = fm.st.growth;
        const int interval = fm.miruteoTIM->interval();
        fm.st.altitude = 20;   // clear of both ends
        game.clickLabel();
        if (fm.st.distance != before && fm.st.distance % 50 == 0 && fm.st.distance != 30000) {
            ++checkpoints;
            lastGrowthBeforeCheckpoint = growth;
            EXPECT_EQ(fm.st.altitude, 50);
            EXPECT_EQ(fm.st.downRate, 1);
            EXPECT_EQ(fm.st.growth, 0);
            EXPECT_EQ(fm.miruteoTIM->interval(), interval + 200);
            EXPECT_EQ(fm.IMG.width(), 10);
            EXPECT_EQ(fm.IMG.height(), 30);
            EXPECT_EQ(growth, 24);
        }
        if (fm.st.distance == 30 && before == 29) {
            EXPECT_EQ(fm.st.scene, QString()) << "30 is no goal in infinite mode";
        }
        ASSERT_LE(fm.st.distance, 30000);
    }
    EXPECT_EQ(fm.st.scene, QString::fromLatin1("end"));
    EXPECT_EQ(fm.st.distance, 30000);
    EXPECT_EQ(checkpoints, 599);
    EXPECT_EQ(lastGrowthBeforeCheckpoint, 24);
}

TEST_F(Flight, CheckpointKeepsTheHeroInPlaceUntilTheNextChange)
{
    Game game;
    game.start();
    FOM& fm = game.fom();
    fm.mnu1[1].click();
    game.startFlight();
    fm.st.distance = 49;
    fm.st.wingFrame = 2;
    fm.st.altitude = 80;
    fm.dispatch([&] { fm.MIRUTEOITI_HENGE(0); });
    const float top = fm.IMG.top();
    game.clickLabel();
    EXPECT_EQ(fm.st.distance, 50);
    EXPECT_EQ(fm.IMG.top(), top);
    EXPECT_EQ(fm.IMG.width(), 10);
    game.clock.advanceUntil([&] { return fm.st.altitude != 50; }, 2000);
    EXPECT_EQ(fm.IMG.top(), 100 - 49);
}

TEST_F(Flight, MouseDownAndHeroClickBeatInEveryScene)
{
    Game game;
    game.start();
    FOM& fm = game.fom();
    // On the title page the beat still runs, though nothing shows it.
    fm.window.canvas().onMouseDown(Qt::MiddleButton);
    EXPECT_EQ(fm.st.wingFrame, 2);
    game.clickHero();
    EXPECT_EQ(fm.st.wingFrame, 1);
    EXPECT_EQ(fm.st.distance, 2);
    EXPECT_EQ(fm.st.scene, QString::fromLatin1("open"));
}
