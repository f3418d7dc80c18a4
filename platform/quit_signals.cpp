// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/quit_signals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// Turns SIGTERM, SIGHUP and SIGINT into a callback on the Qt event loop. The handler only writes a
// byte into a socket pair; the notifier on the other end reads it and calls onQuit_, outside
// signal context. The pair is global because a signal handler receives no object.
int g_fds[2] = {-1, -1};

extern "C" void onSignal(int)
{
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(g_fds[0], &b, 1);
}

const int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

} // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit) : onQuit_(std::move(onQuit))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return;
    notifier_ = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buf[16];
        // One read takes up to 16 bytes, so signals in quick succession may give a single call.
        [[maybe_unused]] ssize_t n = ::read(g_fds[1], buf, sizeof buf);
        if (onQuit_)
            onQuit_();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals)
        sigaction(s, &sa, nullptr);
}

QuitSignals::~QuitSignals()
{
    // The default actions return before the descriptors close, so no later signal writes to a
    // closed number.
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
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
