// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// One private sound server and one recorder of its sink's monitor for all
// the tests of a suite; each test is skipped when no server can start.
// AtTheDevice stands on PulseAudio, AtPipeWire on PipeWire's PulseAudio
// service. The recorder takes the monitor 5 ms at a time, and so holds the
// sink to that latency; one that takes 30 ms at a time leaves the sink at
// the latency the game's streams ask for, as on a desktop.

#include "sound_server.h"

#include <gtest/gtest.h>

namespace sound_test {

// Generous: only a hang fails.
inline constexpr int kWaitMs = 10'000;

template <SoundServer::Kind kKind, int kFragmentMs = 5>
class AtServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new SoundServer(kKind);
        if (server_->failure().isEmpty())
            recorder_ = new MonitorRecorder(server_->monitor(), kFragmentMs);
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

using AtTheDevice = AtServer<SoundServer::Kind::PulseAudio>;
using AtPipeWire = AtServer<SoundServer::Kind::PipeWire>;
using AtTheDeviceAsOnADesktop = AtServer<SoundServer::Kind::PulseAudio, 30>;
using AtPipeWireAsOnADesktop = AtServer<SoundServer::Kind::PipeWire, 30>;

} // namespace sound_test
