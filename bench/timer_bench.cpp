// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Gravity tick lateness: the game's real timer driver replaying a flight
// that is left alone. The gravity timer starts at 500 ms and, inside each
// tick, is lowered by 10 ms while it is 100 or more, as the gravity tick
// does; 50 ticks take 500 + 490 + ... + 100 + 9 x 90 = 13 110 ms.
//
//   timer_bench [--start MS] [--ticks N]
//
// Prints each tick's lateness against its ideal time (the moment its period
// began plus the interval: a new interval counts from the moment it is set,
// an unchanged one from the last due time), then a summary line of
// key=value figures.

#include "platform/session/timers.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int start = 500;
    int ticks = 50;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--start") == 0)
            start = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--ticks") == 0)
            ticks = std::atoi(argv[i + 1]);
    }

    using Clock = std::chrono::steady_clock;
    platform::QtTimerFactory factory;
    std::unique_ptr<platform::Timer> gravity = factory.createTimer();

    std::vector<double> lateness;  // ms, per tick
    double ideal = 0;              // ms from the start, the sum of the intervals
    Clock::time_point t0;
    double due = 0;                // ms from the start: when the next tick is due
    double lastAt = 0;
    const auto sinceStart = [&](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - t0).count();
    };

    gravity->onTick = [&] {
        const double at = sinceStart(Clock::now());
        lateness.push_back(at - due);
        ideal += gravity->interval();
        lastAt = at;
        std::printf("tick %d interval %d at_ms %.3f late_ms %.3f\n", int(lateness.size()),
                    gravity->interval(), at, at - due);
        if (int(lateness.size()) >= ticks) {
            gravity->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        // The pace quickens down to 90 ms; a new interval counts from now,
        // an unchanged one runs on from the last due time.
        if (gravity->interval() >= 100) {
            const double now = sinceStart(Clock::now());
            gravity->setInterval(gravity->interval() - 10);
            due = now + gravity->interval();
        } else {
            due += gravity->interval();
        }
    };

    QTimer::singleShot(0, [&] {
        t0 = Clock::now();
        gravity->setInterval(start);
        due = sinceStart(Clock::now()) + start;
    });
    app.exec();

    std::vector<double> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    const auto pct = [&](double p) {
        if (sorted.empty())
            return 0.0;
        const size_t k = size_t(std::ceil(p / 100.0 * double(sorted.size()))) - 1;
        return sorted[std::min(k, sorted.size() - 1)];
    };
    std::printf("summary ticks=%zu p50_ms=%.3f p99_ms=%.3f max_ms=%.3f min_ms=%.3f last_ms=%.1f "
                "ideal_ms=%.0f drift_ms=%.1f\n",
                lateness.size(), pct(50), pct(99), sorted.empty() ? 0.0 : sorted.back(),
                sorted.empty() ? 0.0 : sorted.front(), lastAt, ideal, lastAt - ideal);
    return int(lateness.size()) == ticks ? 0 : 1;
}
