// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/session/timers.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cmath>

namespace platform {

void Timer::setEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    rearm();
}

void Timer::setInterval(int ms)
{
    interval_ = ms < 0 ? 0 : ms;
    rearm();
}

namespace {

// Ticks fall on a schedule of absolute deadlines, so rounding each wait to
// whole milliseconds never makes the pace drift.
class QtTimer final : public Timer {
public:
    QtTimer()
    {
        clock_.start();
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
    }

protected:
    void rearm() override
    {
        rearmed_ = true;
        timer_.stop();
        // An interval of 0 gives no ticks: never start a QTimer for it, it
        // would fire on every turn of the event loop.
        if (!running())
            return;
        deadline_ = clock_.nsecsElapsed() / 1000 + periodMicros(interval());
        schedule();
    }

private:
    void schedule()
    {
        const int64_t now = clock_.nsecsElapsed() / 1000;
        const int64_t wait = deadline_ - now;
        timer_.start(wait <= 0 ? 0 : int(std::llround(wait / 1000.0)));
    }

    void fire()
    {
        rearmed_ = false;
        if (onTick)
            onTick();
        if (rearmed_ || !running())
            return;
        deadline_ += periodMicros(interval());
        const int64_t now = clock_.nsecsElapsed() / 1000;
        if (deadline_ <= now)   // fell behind (a modal box, a slow paint): no catching up
            deadline_ = now + periodMicros(interval());
        schedule();
    }

    QTimer timer_;
    QElapsedTimer clock_;
    int64_t deadline_ = 0;
    bool rearmed_ = false;
};

} // namespace

std::unique_ptr<Timer> QtTimerFactory::createTimer()
{
    return std::make_unique<QtTimer>();
}

} // namespace platform
