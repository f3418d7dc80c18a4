// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "virtual_clock.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Runs timers in simulated time, counted in whole microseconds. Callers own the timers and the
// clock keeps plain pointers to them; a dying timer removes itself from the list, and a dying
// clock clears the timers' back pointers, so either may go first. Every way of moving time picks
// the earliest running timer and fires it.
class VirtualClock::VTimer final : public Timer {
public:
    explicit VTimer(VirtualClock* clock) : clock_(clock) {}
    ~VTimer() override
    {
        if (clock_)
            std::erase(clock_->timers_, this);
    }
    VirtualClock* clock_;
    int64_t due = 0;

protected:
    void rearm() override
    {
        if (clock_)
            due = clock_->now_ + periodMicros(interval());
    }
};

VirtualClock::~VirtualClock()
{
    for (VTimer* t : timers_)
        t->clock_ = nullptr;
}

std::unique_ptr<Timer> VirtualClock::createTimer()
{
    auto t = std::make_unique<VTimer>(this);
    timers_.push_back(t.get());
    return t;
}

VirtualClock::VTimer* VirtualClock::nextDue() const
{
    VTimer* best = nullptr;
    // The strict comparison lets the timer created first win when two are due at the same
    // microsecond.
    for (VTimer* t : timers_)
        if (t->running() && (!best || t->due < best->due))
            best = t;
    return best;
}

void VirtualClock::fire(VTimer* t)
{
    // Time moves to the due moment before the callback, so the tick reads its own time from the
    // clock.
    now_ = t->due;
    // The next period is counted from this tick unless the tick itself
    // changes the timer, which restarts the period from now.
    t->due = now_ + periodMicros(t->interval());
    if (t->onTick)
        t->onTick();
}

void VirtualClock::advance(double ms)
{
    const int64_t target = now_ + int64_t(std::llround(ms * 1000.0));
    // The next timer is looked up afresh after each tick, since a callback may start, stop or
    // create timers. Advancing 100 ms from zero with a 40 ms period ticks at 40 and 80.
    for (VTimer* t = nextDue(); t && t->due <= target; t = nextDue())
        fire(t);
    now_ = target;
}

bool VirtualClock::advanceUntil(const std::function<bool()>& done, double limitMs)
{
    const int64_t target = now_ + int64_t(std::llround(limitMs * 1000.0));
    while (!done()) {
        VTimer* t = nextDue();
        if (!t || t->due > target) {
            // The condition is asked once more at the limit because it may depend on the time
            // itself.
            now_ = target;
            return done();
        }
        fire(t);
    }
    return true;
}

bool VirtualClock::step()
{
    VTimer* t = nextDue();
    if (!t)
        return false;
    fire(t);
    return true;
}

} // namespace platform
