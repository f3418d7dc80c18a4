// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The cue tone through a hundred changes of height, at a null sink's
// monitor. The cue stream is written far ahead, and each change makes again
// what the server has not played yet, from a few milliseconds on: at every
// such join the wave must go on as it was, with no step larger than the
// wave's own largest and no hole, and each new pitch must be heard. On
// PulseAudio, with its sink held to a low latency by the recorder and at the
// latency the cues ask for, and on PipeWire's PulseAudio service.

#include "device_fixture.h"
#include "platform/sound/cue_player.h"
#include "sound_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

using platform::CuePlayer;
using sound_test::kMonitorRate;
using sound_test::kWaitMs;
using sound_test::MonitorRecorder;
using sound_test::strengthOf;

namespace {

constexpr int64_t kWindow = kMonitorRate / 50; // 20 ms
constexpr int kChanges = 100;
// The pitches of the heights flown, each at least 150 Hz from the one
// before, so that 20 ms tell them apart. The highest is heard first: its
// steady wave has the largest step any of them may show.
constexpr double kHighestHz = 1046.5;
constexpr double kPitches[] = {523.3, 880.0, 349.2, 659.3, 261.6, 784.0, 392.0, kHighestHz, 440.0, 698.5, 293.7};
// A step at a join that restarts or loses the wave's phase is as large as
// the wave itself; the steady wave's own step, measured, leaves room for
// rounding only.
constexpr double kStepRoom = 1.05;
constexpr int kRoundingRoom = 2;
// A hole: a millisecond or more closer to 0 than a tenth of the tone's
// peak. A sine of these pitches passes through that in a few samples.
constexpr int64_t kHole = kMonitorRate / 1000;

bool hears(const MonitorRecorder& recorder, double hz)
{
    return recorder.waitForTail(
        kWindow, [hz](const auto& s) { return int64_t(s.size()) == kWindow && strengthOf(s, 0, kWindow, hz) > 0.1; },
        kWaitMs);
}

struct Step {
    int size = 0;
    int64_t at = -1;
};

// The largest step from one sample to the next in [from, to).
Step largestStep(const std::vector<int16_t>& s, int64_t from, int64_t to)
{
    Step largest;
    for (int64_t i = from + 1; i < to; ++i) {
        const int step = std::abs(int(s[size_t(i)]) - int(s[size_t(i - 1)]));
        if (step > largest.size)
            largest = {step, i};
    }
    return largest;
}

int peakOf(const std::vector<int16_t>& s, int64_t from, int64_t to)
{
    int peak = 0;
    for (int64_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(int(s[size_t(i)])));
    return peak;
}

struct Hole {
    int64_t length = 0;
    int64_t at = -1;
};

// The longest run in [from, to) of samples below `quiet`.
Hole longestHole(const std::vector<int16_t>& s, int64_t from, int64_t to, int quiet)
{
    Hole longest;
    int64_t run = 0;
    for (int64_t i = from; i < to; ++i) {
        run = std::abs(int(s[size_t(i)])) < quiet ? run + 1 : 0;
        if (run > longest.length)
            longest = {run, i - run + 1};
    }
    return longest;
}

template <class Server>
class ToneThroughChanges : public Server {
protected:
    void flyAndJudge()
    {
        const MonitorRecorder& recorder = Server::recorder();
        CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
        cues.setTone(kHighestHz);
        ASSERT_TRUE(hears(recorder, kHighestHz));
        const int64_t from = recorder.size();
        ASSERT_TRUE(recorder.waitForMore(kMonitorRate / 4, kWaitMs));
        const int64_t steadyEnd = recorder.size();
        for (int i = 0; i < kChanges; ++i) {
            const double hz = kPitches[i % std::size(kPitches)];
            cues.setTone(hz);
            ASSERT_TRUE(hears(recorder, hz)) << "change " << i << " to " << hz << " Hz never heard";
            // The next change a different while later, so that the joins
            // fall at every place of what the server holds.
            std::this_thread::sleep_for(std::chrono::milliseconds(i * 37 % 130));
        }
        ASSERT_TRUE(recorder.waitForMore(kWindow, kWaitMs));
        const std::vector<int16_t> s = recorder.samples();
        const int64_t to = int64_t(s.size());

        const int ownStep = largestStep(s, from, steadyEnd).size;
        const int peak = peakOf(s, from, steadyEnd);
        ASSERT_GT(peak, 1000) << "the tone is too faint to judge";
        const Step step = largestStep(s, from, to);

        EXPECT_LE(step.size, ownStep * kStepRoom + kRoundingRoom)
            << "a step at " << double(step.at - from) / kMonitorRate << " s into the flight";
        const Hole hole = longestHole(s, from, to, peak / 10);
        EXPECT_LT(hole.length, kHole) << "a hole of " << hole.length << " samples at "
                                      << double(hole.at - from) / kMonitorRate << " s into the flight";
    }
};

using ToneThroughChangesAtPulseAudio = ToneThroughChanges<sound_test::AtTheDevice>;
using ToneThroughChangesAtPipeWire = ToneThroughChanges<sound_test::AtPipeWire>;
using ToneThroughChangesAsOnADesktop = ToneThroughChanges<sound_test::AtTheDeviceAsOnADesktop>;
using ToneThroughChangesAtPipeWireAsOnADesktop = ToneThroughChanges<sound_test::AtPipeWireAsOnADesktop>;

} // namespace

TEST_F(ToneThroughChangesAtPulseAudio, GoesOnUnbrokenThroughEveryJoin)
{
    flyAndJudge();
}

TEST_F(ToneThroughChangesAsOnADesktop, GoesOnUnbrokenThroughEveryJoin)
{
    flyAndJudge();
}

TEST_F(ToneThroughChangesAtPipeWire, GoesOnUnbrokenThroughEveryJoin)
{
    flyAndJudge();
}

TEST_F(ToneThroughChangesAtPipeWireAsOnADesktop, GoesOnUnbrokenThroughEveryJoin)
{
    flyAndJudge();
}
