// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Turns SIGTERM, SIGHUP and SIGINT (the end of the desktop session, a polite
// kill, Ctrl+C) into a callback on the event thread, so that the game shuts
// down as if its window had been closed. The signal handler only writes a
// byte to a socket, never waiting for room in it (a burst of signals is one
// request to end); a notifier reads them on the event thread. Once it is
// gone, the game has ended: later quit signals are ignored.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform {

class QuitSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void()> onQuit);
    ~QuitSignals() override;

private:
    std::function<void()> onQuit_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace platform
