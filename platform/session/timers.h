// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Interval timers as the game knows them: switched on or off, an interval in
// milliseconds (0 gives no ticks), a tick callback. Two drivers stand behind
// them: Qt's precise timers for the game, a virtual clock for the tests.

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// The classic desktop timer delivered at most 64 ticks a second; a shorter
// interval ticks at that pace, so a 1 ms star timer gives visible steps.
inline constexpr int64_t kFastestPeriodMicros = 15625;

inline int64_t periodMicros(int intervalMs)
{
    const int64_t asked = int64_t(intervalMs) * 1000;
    return asked < kFastestPeriodMicros ? kFastestPeriodMicros : asked;
}

class Timer {
public:
    virtual ~Timer() = default;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    int interval() const { return interval_; }
    // A new interval restarts the period from this moment.
    void setInterval(int ms);
    // Ticks come only while this holds.
    bool running() const { return enabled_ && interval_ > 0; }

    std::function<void()> onTick;

protected:
    // The driver (re)starts or stops counting after a change.
    virtual void rearm() = 0;

private:
    bool enabled_ = true;
    int interval_ = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> createTimer() = 0;
};

// Qt's precise timers, in step with a steady clock.
class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> createTimer() override;
};

} // namespace platform
