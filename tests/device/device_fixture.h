// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// One private sound server and one recorder of its sink's monitor for all
// the tests of a suite; each test is skipped when no server can start.

#include "sound_server.h"

#include <gtest/gtest.h>

namespace sound_test {

// Generous: only a hang fails.
inline constexpr int kWaitMs = 10'000;

class AtTheDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new SoundServer;
        if (server_->failure().isEmpty())
            recorder_ = new MonitorRecorder(server_->monitor());
    }
    static void TearDownTestSuite()
    {
        delete recorder_;
        delete server_;
        recorder_ = nullptr;
        server_ = nullptr;
    }
    void SetUp() override
    {
        if (!server_->failure().isEmpty())
            GTEST_SKIP() << qPrintable(server_->failure());
        ASSERT_TRUE(recorder_->connected());
        // A fresh null sink's monitor holds back its first data for a while.
        ASSERT_TRUE(recorder_->waitForMore(kMonitorRate / 2, kWaitMs));
    }
    static SoundServer& server() { return *server_; }
    static const MonitorRecorder& recorder() { return *recorder_; }

private:
    static inline SoundServer* server_ = nullptr;
    static inline MonitorRecorder* recorder_ = nullptr;
};

} // namespace sound_test
