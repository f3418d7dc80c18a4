// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// A clock that moves only when a test says so; its timers tick in due order.

#include "platform/session/timers.h"

#include <vector>

namespace platform {

class VirtualClock final : public TimerFactory {
public:
    ~VirtualClock() override;
    std::unique_ptr<Timer> createTimer() override;

    int64_t nowMicros() const { return now_; }
    double nowMs() const { return now_ / 1000.0; }
    // Moves time on by `ms`, running every tick that falls due on the way.
    void advance(double ms);
    // Moves time on tick by tick until `done` holds or `limitMs` has passed;
    // returns whether `done` held.
    bool advanceUntil(const std::function<bool()>& done, double limitMs);
    // Runs the next due tick, whenever it falls; false if no timer runs.
    bool step();

private:
    class VTimer;
    friend class VTimer;
    VTimer* nextDue() const;
    void fire(VTimer* t);

    int64_t now_ = 0;
    std::vector<VTimer*> timers_;
};

} // namespace platform
