// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Whether a screen reader runs, followed while the game runs. A screen
// reader switched on by the desktop sets org.a11y.Status's
// ScreenReaderEnabled; one started plainly (from a terminal, an autostart
// entry) sets only IsEnabled, and is known by what it does: it listens to
// the accessibility registry's events, under its own name ("orca").
//
// The question goes to the session bus and the accessibility bus on a
// thread of its own, once a second, each call within a time limit, on
// connections kept open between questions: a bus that is slow, absent or
// never answers holds nothing up, and leaves the answer as it was.

#include "platform/bus/dbus_probe.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The question itself, on the caller's thread: whether a screen reader
// runs by what the session bus at `sessionAddress` and its accessibility
// bus say; false with no bus or no accessibility bus; nullopt when one of
// them does not answer by `deadline` (libdbus may still hold a bus that
// stalls in its handshake beyond it: ask on a thread that may be left).
std::optional<bool> screenReaderRuns(const std::string& sessionAddress, dbus_probe::Clock::time_point deadline);

class ScreenReaderWatch final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kEvery{1000};

    // The session bus as libdbus finds it (the variable, else the runtime
    // folder's); none: no screen reader is known.
    static std::unique_ptr<ScreenReaderWatch> onSessionBus(std::function<void(bool)> onAnswer);

    // `onAnswer` is told the first answer and every change after it, on
    // the event thread; the buses are asked every `every`.
    ScreenReaderWatch(std::string sessionAddress, std::function<void(bool)> onAnswer,
                      std::chrono::milliseconds every = kEvery, QObject* parent = nullptr);
    ~ScreenReaderWatch() override;

    struct Asker;

private:
    struct Mailbox;
    void ask();
    void answered(std::optional<bool> runs);
    std::function<void(bool)> onAnswer_;
    QTimer every_;
    std::shared_ptr<Mailbox> mailbox_;
    std::shared_ptr<Asker> asker_;   // used by the question under way
    bool asking_ = false;
    std::optional<bool> told_;
};

} // namespace platform
