// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/session/quit_signals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

int g_fds[2] = {-1, -1};

// One byte waiting in the socket is enough to wake the event thread, and
// one wake-up ends the game: when the socket is full (the event thread is
// busy in a save, a burst of signals comes faster than it reads) the byte
// of this signal is not needed, and the write must not wait for room.
extern "C" void onSignal(int)
{
    const int saved = errno;
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(g_fds[0], &b, 1);
    errno = saved;
}

const int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

} // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit) : onQuit_(std::move(onQuit))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
        return;
    notifier_ = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // All that has come so far counts as one request to end.
        char buf[256];
        while (::read(g_fds[1], buf, sizeof buf) > 0) {
        }
        if (onQuit_)
            onQuit_();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    // One handler at a time: another quit signal waits until it returns.
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals)
        sigaddset(&sa.sa_mask, s);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals)
        sigaction(s, &sa, nullptr);
}

QuitSignals::~QuitSignals()
{
    // The game has ended by now, its table written: what is left of a burst
    // changes nothing, neither the exit status nor the last steps.
    struct sigaction sa = {};
    sa.sa_handler = SIG_IGN;
    for (int s : kSignals)
        sigaction(s, &sa, nullptr);
    delete notifier_;
    notifier_ = nullptr;
    for (int& fd : g_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace platform
