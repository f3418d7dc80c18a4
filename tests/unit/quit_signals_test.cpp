// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The quit signals while the game runs and after it has ended: once the
// event loop is over, the table is being written and the game torn down,
// and a late SIGTERM or SIGHUP must not end the process in the middle of it.

#include "platform/session/quit_signals.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <optional>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The dispositions the test found, put back when it ends.
struct SavedDispositions {
    SavedDispositions()
    {
        for (size_t i = 0; i < std::size(kQuitSignals); ++i)
            sigaction(kQuitSignals[i], nullptr, &saved[i]);
    }
    ~SavedDispositions()
    {
        for (size_t i = 0; i < std::size(kQuitSignals); ++i)
            sigaction(kQuitSignals[i], &saved[i], nullptr);
    }
    struct sigaction saved[std::size(kQuitSignals)] = {};
};

TEST(QuitSignalsAtTheEnd, EachIsARequestToEndWhileTheGameRunsAndIgnoredOnceItHasEnded)
{
    const SavedDispositions put_back;
    int quits = 0;
    std::optional<platform::QuitSignals> quitSignals;
    quitSignals.emplace([&] { ++quits; });
    for (const int sig : kQuitSignals) {
        SCOPED_TRACE(strsignal(sig));
        const int before = quits;
        ::raise(sig);
        ASSERT_TRUE(QTest::qWaitFor([&] { return quits == before + 1; }, 10'000));
    }
    quitSignals.reset();
    for (const int sig : kQuitSignals) {
        SCOPED_TRACE(strsignal(sig));
        struct sigaction now = {};
        ASSERT_EQ(sigaction(sig, nullptr, &now), 0);
        // Checked before the signal is sent: set back to the default, it
        // would end this test's process.
        ASSERT_EQ(now.sa_handler, SIG_IGN);
        ::raise(sig);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 3) << "a signal after the end asked for another end";
}

} // namespace
