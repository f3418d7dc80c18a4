// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The timers as the game relies on them, on the virtual clock.

#include "virtual_clock.h"

#include <gtest/gtest.h>

using platform::VirtualClock;

TEST(VirtualTimers, IntervalZeroOrSwitchedOffNeverTicks)
{
    VirtualClock clock;
    auto a = clock.createTimer();
    auto b = clock.createTimer();
    int ticks = 0;
    // Each timer lacks one of the two things a tick needs: a is on but has interval 0, b has an
    // interval but is off.
    a->onTick = b->onTick = [&] { ++ticks; };
    a->setInterval(0);
    b->setInterval(100);
    b->setEnabled(false);
    clock.advance(10'000);
    EXPECT_EQ(ticks, 0);
    // With no tick due there is nothing to step to, so step() reports false and a loop on it can
    // end.
    EXPECT_FALSE(clock.step());
}

TEST(VirtualTimers, TicksFallInDueOrderAcrossTimers)
{
    VirtualClock clock;
    auto a = clock.createTimer();
    auto b = clock.createTimer();
    std::vector<std::pair<char, double>> log;
    a->onTick = [&] { log.push_back({'a', clock.nowMs()}); };
    b->onTick = [&] { log.push_back({'b', clock.nowMs()}); };
    a->setInterval(300);
    b->setInterval(200);
    clock.advance(650);
    // At a tie the timer made first ticks first.
    const std::vector<std::pair<char, double>> expected = {{'b', 200}, {'a', 300}, {'b', 400}, {'a', 600}, {'b', 600}};
    EXPECT_EQ(log, expected);
}

TEST(VirtualTimers, NewIntervalOrSwitchingOnCountsFromThatMoment)
{
    VirtualClock clock;
    auto t = clock.createTimer();
    std::vector<double> at;
    t->onTick = [&] {
        at.push_back(clock.nowMs());
        if (at.size() == 1)
            t->setInterval(50);   // inside the tick, as the gravity tick does
    };
    t->setInterval(100);
    clock.advance(180);
    // The tick at 100 sets 50 ms, so the next falls at 150; the one after, due at 200, lies past
    // 180.
    EXPECT_EQ(at, (std::vector<double>{100, 150}));
    t->setEnabled(false);
    clock.advance(1000);
    t->setEnabled(true);
    clock.advance(60);
    // Switching off forgot the 20 ms that were left: the wait starts anew at 180 + 1000, so the
    // tick comes at 1230 and not at 1200.
    EXPECT_EQ(at.back(), 1180 + 50);
}

TEST(VirtualTimers, ShortIntervalsTickAtTheDesktopPaceOf64ASecond)
{
    VirtualClock clock;
    auto t = clock.createTimer();
    int ticks = 0;
    t->onTick = [&] { ++ticks; };
    t->setInterval(1);
    clock.advance(1000);
    // An interval of 1 ms does not give 1000 ticks: they come about 15.6 ms apart (1000 / 64),
    // which is also the pace of the star timer, set to 1.
    EXPECT_EQ(ticks, 64);
}
