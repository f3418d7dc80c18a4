// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The flight told by sound: the height as a pitch, the warnings near the
// top and the bottom, the sounds of the beats and events in the order the
// flight gives them, the switch that turns them on and off, and a whole
// game that goes exactly the same with them and without them.

#include "app/cue_switch.h"
#include "media/sound_cues.h"
#include "test_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using platform::CueSound;
using testing_support::Game;
using testing_support::RecordingCues;

namespace {

QString tone(int altitude)
{
    return RecordingCues::tone(cues::toneHz(altitude));
}

QString play(CueSound s)
{
    return RecordingCues::sound(s);
}

const QString kToneOff = RecordingCues::tone(0);
const QString kWarningOff = RecordingCues::warning(0, 0);

} // namespace

TEST(CuePitch, EachHeightHasItsOwnPitchOneEqualStepAboveTheOneBelow)
{
    struct Case {
        int altitude;
        double hz;
    };
    // Two octaves from the bottom to the top; the middle is 400 Hz times 2.
    const Case cases[] = {
        {0, 400.0}, {50, 800.0}, {100, 1600.0}, {25, 565.685}, {75, 1131.371},
        // Outside 0 to 100 the nearer end.
        {-9, 400.0}, {-1, 400.0}, {101, 1600.0}, {129, 1600.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cues::toneHz(c.altitude), c.hz, 0.001) << "altitude " << c.altitude;
    // 24 cents a unit, the same everywhere: every height is heard apart
    // from its neighbours, and higher is always higher.
    const double step = std::pow(2.0, 0.24 / 12.0);
    for (int a = 1; a <= 100; ++a)
        EXPECT_NEAR(cues::toneHz(a) / cues::toneHz(a - 1), step, 1e-9) << "altitude " << a;
}

TEST(CueWarning, StartsTwentyFromEitherLimitAndQuickensToTwelveASecond)
{
    struct Case {
        int altitude;
        double perSecond;   // 0: none
        double hz;
    };
    const double step = 10.0 / 19.0;
    const Case cases[] = {
        // The bottom: the flight ends at 0.
        {-9, 12, 300}, {0, 12, 300}, {1, 12, 300}, {2, 12 - step, 300}, {10, 2 + 10 * step, 300},
        {19, 2 + step, 300}, {20, 2, 300}, {21, 0, 0},
        // The quiet middle.
        {30, 0, 0}, {50, 0, 0}, {51, 0, 0}, {79, 0, 0},
        // The top: the wings melt at 100 and above.
        {80, 2, 2400}, {81, 2 + step, 2400}, {90, 2 + 10 * step, 2400}, {99, 12, 2400},
        {100, 12, 2400}, {112, 12, 2400}, {129, 12, 2400},
    };
    for (const Case& c : cases) {
        const cues::Warning w = cues::warningAt(c.altitude);
        EXPECT_NEAR(w.perSecond, c.perSecond, 1e-9) << "altitude " << c.altitude;
        EXPECT_EQ(w.hz, c.hz) << "altitude " << c.altitude;
    }
    // Both warnings lie outside the tone's range: neither is a height.
    EXPECT_LT(cues::kBottomWarningHz, cues::toneHz(0));
    EXPECT_GT(cues::kTopWarningHz, cues::toneHz(100));
}

struct CuedFlight : ::testing::Test {
    void SetUp() override
    {
        g.start();
        g.fom().setCueDevice(&g.cues);
    }
    FOM& f() { return g.fom(); }
    void beats(int n)
    {
        for (int i = 0; i < n; ++i)
            g.clickLabel();
    }
    Game g;
};

TEST_F(CuedFlight, TheStoryIsSilentTheFlightStartsTheToneAtItsHeight)
{
    g.clickLabel();
    g.clickLabel();
    EXPECT_TRUE(g.cues.fresh().empty()) << "no cue on the story pages";
    g.clickLabel();
    EXPECT_EQ(g.cues.fresh(), std::vector<QString>{tone(50)});
}

TEST_F(CuedFlight, BeatsAndTicksSoundInTheOrderTheyCome)
{
    g.startFlight();
    g.cues.fresh();
    g.clickLabel();   // the first beat counts nothing: 53
    g.clickLabel();   // the second makes 2: 56
    EXPECT_EQ(g.cues.fresh(), (std::vector<QString>{play(CueSound::Beat), tone(53),
                                                    play(CueSound::CountedBeat), tone(56)}));
    g.clock.advance(500);   // the first gravity tick: 55
    EXPECT_EQ(g.cues.fresh(), std::vector<QString>{tone(55)});
    EXPECT_EQ(g.cues.told.back().atMs, 500.0) << "heard in the tick that moved him";
}

TEST_F(CuedFlight, AFallWarnsFromTwentyQuickeningAndEndsInTheFallsSound)
{
    g.startFlight();
    g.cues.fresh();
    ASSERT_TRUE(g.clock.advanceUntil([&] { return f().st.scene != QString(); }, 30'000));
    std::vector<QString> expected;
    for (int a = 49; a >= 0; --a) {
        expected.push_back(tone(a));
        if (a <= 20) {
            const cues::Warning w = cues::warningAt(a);
            if (w != cues::warningAt(a + 1))
                expected.push_back(RecordingCues::warning(w.perSecond, w.hz));
        }
    }
    expected.insert(expected.end(), {kToneOff, kWarningOff, play(CueSound::FallDeath)});
    EXPECT_EQ(g.cues.fresh(), expected);
    // The death page and the next game: silence.
    g.clickLabel();
    g.startFlight();
    EXPECT_EQ(g.cues.fresh(), std::vector<QString>{tone(50)});
}

TEST_F(CuedFlight, EveryTenthUnitChimesAndTheGoalSoundsInsteadOfTheThirtiethBeat)
{
    g.startFlight();
    // Level flight: a beat whenever he has sunk below 50.
    while (f().st.scene == QString()) {
        ASSERT_TRUE(g.clock.step());
        if (f().st.scene == QString() && f().st.altitude < 50)
            g.clickLabel();
    }
    ASSERT_EQ(f().st.scene, QString::fromLatin1("end"));
    const std::vector<QString> all = g.cues.what();
    const auto count = [&](CueSound s) { return std::count(all.begin(), all.end(), play(s)); };
    EXPECT_EQ(count(CueSound::Beat), 29);
    EXPECT_EQ(count(CueSound::CountedBeat), 28) << "distance 2 to 29";
    EXPECT_EQ(count(CueSound::TenthUnit), 2) << "at 10 and 20";
    EXPECT_EQ(count(CueSound::Goal), 1);
    // Each chime right after the beat that made its tenth unit.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == play(CueSound::TenthUnit)) {
            EXPECT_EQ(all[i - 1], play(CueSound::CountedBeat));
        }
    }
    // The goal's beat makes no counted beat's sound and lifts him no more:
    // the tone goes, then the goal sounds.
    const auto lastCounted = std::find(all.rbegin(), all.rend(), play(CueSound::CountedBeat));
    const auto lastBeat = std::find(all.rbegin(), all.rend(), play(CueSound::Beat));
    EXPECT_GT(lastCounted, lastBeat) << "the 57th beat comes after the 56th";
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(std::vector<QString>(all.end() - 2, all.end()), (std::vector<QString>{kToneOff, play(CueSound::Goal)}));
    g.cues.fresh();
    g.clickLabel();
    g.clickLabel();
    g.clickLabel();   // the ending's pages and the new game
    EXPECT_TRUE(g.cues.fresh().empty());
}

TEST_F(CuedFlight, TheTopWarnsMeltsWithItsSoundAndTheLastMeltingEndsTheWings)
{
    g.startFlight();
    f().st.altitude = 95;
    g.clickLabel();   // 98, no count
    g.cues.fresh();
    g.clickLabel();   // 101: the wings melt
    ASSERT_EQ(f().st.downRate, 2);
    EXPECT_EQ(g.cues.fresh(), (std::vector<QString>{play(CueSound::CountedBeat), tone(100),
                                                    RecordingCues::warning(12, 2400), play(CueSound::Melting)}));
    f().st.downRate = 10;
    g.clickLabel();   // 104 with the wings gone
    EXPECT_EQ(f().st.scene, QString::fromLatin1("otiru1"));
    EXPECT_EQ(g.cues.fresh(), (std::vector<QString>{play(CueSound::Beat), kToneOff, kWarningOff,
                                                    play(CueSound::WingsGoneDeath)}));
}

TEST_F(CuedFlight, TheWarningStopsWhenHeLeavesItsReach)
{
    g.startFlight();
    f().st.altitude = 23;
    g.clock.advance(500);   // 22
    g.clock.advance(490);   // 21
    g.cues.fresh();
    g.clock.advance(480);   // 20: the warning
    g.clickLabel();         // 23: gone again
    EXPECT_EQ(g.cues.fresh(), (std::vector<QString>{tone(20), RecordingCues::warning(2, 300),
                                                    play(CueSound::Beat), tone(23), kWarningOff}));
}

TEST_F(CuedFlight, ACheckpointSoundsItsFreshHeightAtOnce)
{
    f().mnu1[1].click();   // infinite mode
    g.startFlight();
    f().st.distance = 48;
    f().st.altitude = 70;
    f().st.wingFrame = 2;
    g.clickLabel();   // 49, 73
    g.clickLabel();   // no count
    g.cues.fresh();
    g.clickLabel();   // 50: the checkpoint, back to 50 with no lift
    EXPECT_EQ(g.cues.fresh(), (std::vector<QString>{play(CueSound::CountedBeat), play(CueSound::TenthUnit),
                                                    tone(50)}));
}

TEST_F(CuedFlight, ANewGameInFlightAndTheEndOfTheProgramSilenceTheTone)
{
    g.startFlight();
    f().st.altitude = 18;
    g.clock.advance(500);   // 17, with its warning
    g.cues.fresh();
    f().mnu2.click();       // 初期化スタート
    EXPECT_EQ(g.cues.fresh(), (std::vector<QString>{kToneOff, kWarningOff}));
    g.startFlight();
    g.cues.fresh();
    f().requestClose();
    EXPECT_EQ(g.cues.fresh(), std::vector<QString>{kToneOff});
}

TEST_F(CuedFlight, SwitchedOnInFlightTheToneStartsAtOnceAndOffItStops)
{
    f().setCueDevice(nullptr);
    g.startFlight();
    g.clock.advance(500);   // 49
    g.clickLabel();         // 52
    EXPECT_TRUE(g.cues.fresh().empty());
    f().setCueDevice(&g.cues);
    EXPECT_EQ(g.cues.fresh(), std::vector<QString>{tone(52)});
    f().setCueDevice(nullptr);
    EXPECT_EQ(g.cues.fresh(), std::vector<QString>{kToneOff});
    g.clickLabel();
    g.clock.advance(2000);
    EXPECT_TRUE(g.cues.fresh().empty());
}

TEST(CueSwitchRule, TheFlagsBeatTheScreenReaderWhichIsFollowedWhileTheGameRuns)
{
    struct Case {
        const char* name;
        CueChoice choice;
        std::vector<bool> screenReader;   // its answers in turn, after the start
        std::vector<bool> used;           // what the game was told: a device (true) or none
        int made;                         // devices made
    };
    const Case cases[] = {
        {"no flag, no screen reader", CueChoice::FollowScreenReader, {false}, {}, 0},
        {"no flag, no answer", CueChoice::FollowScreenReader, {}, {}, 0},
        {"no flag, a screen reader", CueChoice::FollowScreenReader, {true}, {true}, 1},
        {"no flag, started and stopped mid-game", CueChoice::FollowScreenReader,
         {false, true, true, false, true}, {true, false, true}, 1},
        {"--sound-cues, no screen reader", CueChoice::On, {false}, {true}, 1},
        {"--sound-cues, a screen reader that stops", CueChoice::On, {true, false}, {true}, 1},
        {"--no-sound-cues, a screen reader", CueChoice::Off, {true, false, true}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::RecordingCues* made = nullptr;
        platform::VirtualClock clock;
        int makes = 0;
        std::vector<bool> used;
        {
            CueSwitch sw(
                CueSettings{}, c.choice == CueChoice::FollowScreenReader ? std::nullopt : std::optional(c.choice),
                [&] {
                    ++makes;
                    auto d = std::make_unique<RecordingCues>(clock);
                    made = d.get();
                    return d;
                },
                [&](platform::CueDevice* d) {
                    EXPECT_TRUE(d == nullptr || d == made);
                    used.push_back(d != nullptr);
                });
            sw.start();
            for (bool runs : c.screenReader)
                sw.screenReader(runs);
            EXPECT_EQ(used, c.used);
            EXPECT_EQ(makes, c.made);
            EXPECT_EQ(sw.on(), !c.used.empty() && c.used.back());
            used.clear();
        }
        // Going, a switch that is on lets the game go of its device first.
        EXPECT_EQ(used, (c.used.empty() || !c.used.back()) ? std::vector<bool>{} : std::vector<bool>{false});
    }
}

namespace {
// A voice that passes all it is told on to the game's recording one.
class PassedOn final : public platform::CueDevice {
public:
    explicit PassedOn(RecordingCues& to) : to_(to) {}
    void setTone(double hz) override { to_.setTone(hz); }
    void setWarning(double perSecond, double hz) override { to_.setWarning(perSecond, hz); }
    void play(CueSound sound) override { to_.play(sound); }
    void setVolume(double level) override { to_.setVolume(level); }

private:
    RecordingCues& to_;
};
} // namespace

TEST(CueSwitchRule, AScreenReaderStartedInFlightIsHeardAtOnceAndStoppedFallsSilent)
{
    Game g;
    g.start();
    CueSwitch sw(
        CueSettings{}, std::nullopt, [&] { return std::make_unique<PassedOn>(g.cues); },
        [&](platform::CueDevice* d) { g.fom().setCueDevice(d); });
    sw.start();
    g.startFlight();
    g.clock.advance(500);   // 49
    EXPECT_TRUE(g.cues.fresh().empty());
    sw.screenReader(true);
    EXPECT_EQ(g.cues.fresh(), (std::vector<QString>{QStringLiteral("volume 1.00"), tone(49)}));
    g.clickLabel();   // 52
    EXPECT_EQ(g.cues.fresh(), (std::vector<QString>{play(CueSound::Beat), tone(52)}));
    sw.screenReader(false);
    EXPECT_EQ(g.cues.fresh(), std::vector<QString>{kToneOff});
    g.clickLabel();
    g.clock.advance(1000);
    EXPECT_TRUE(g.cues.fresh().empty());
}
