// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The tune's output at a null sink: after a restart the tune is heard from
// its first frame, whether it was playing or stopped. The tune is two tones,
// 440 Hz then 880 Hz, so the pitch heard tells where it plays from.

#include "platform/sound/tune_output.h"
#include "platform/sound/tune_data.h"
#include "device_fixture.h"
#include "sound_server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using sound_test::kMonitorRate;
using sound_test::kWaitMs;
using sound_test::MonitorRecorder;
using sound_test::SoundServer;
using sound_test::strengthOf;

namespace {

constexpr double kLowHz = 440;
constexpr double kHighHz = 880;
constexpr double kAmplitude = 0.5;
constexpr int64_t kBlock = kMonitorRate / 50;   // 20 ms: the two tones apart
constexpr int64_t kStep = kMonitorRate / 100;   // judged every 10 ms
constexpr double kHeard = kAmplitude / 3;       // a tone that sounds
constexpr double kAbsent = kAmplitude / 20;     // a tone that does not

// One second of each tone, mono at the monitor's rate.
std::shared_ptr<const platform::sound::Pcm> twoTones()
{
    auto pcm = std::make_shared<platform::sound::Pcm>();
    pcm->channels = 1;
    pcm->sampleRate = kMonitorRate;
    pcm->samples.resize(2 * kMonitorRate * qsizetype(sizeof(int16_t)));
    auto* out = reinterpret_cast<int16_t*>(pcm->samples.data());
    double phase = 0;
    for (int i = 0; i < 2 * kMonitorRate; ++i) {
        const double hz = i < kMonitorRate ? kLowHz : kHighHz;
        out[i] = int16_t(std::lround(32767 * kAmplitude * std::sin(phase)));
        phase += 2 * M_PI * hz / kMonitorRate;
    }
    return pcm;
}

bool endsWith(const std::vector<int16_t>& s, double hz)
{
    return int64_t(s.size()) >= kBlock && strengthOf(s, int64_t(s.size()) - kBlock, kBlock, hz) > kHeard;
}

bool endsInSilence(const std::vector<int16_t>& s, int64_t blocks)
{
    for (int64_t b = 1; b <= blocks; ++b) {
        const int64_t from = int64_t(s.size()) - b * kBlock;
        if (from < 0 || sound_test::levelOf(s, from, kBlock) > kAbsent)
            return false;
    }
    return true;
}

// The restarts as the game's ＢＧＭ switch and loop timer make them.
enum class Step { Stop, Prev, Play };

struct Restart {
    const char* name;
    std::vector<Step> steps;
};

const Restart kRestarts[] = {
    // ＢＧＭ on again after it was switched off.
    {"stopped, then prev and play", {Step::Stop, Step::Prev, Step::Play}},
    // The loop timer's tick while the tune plays.
    {"playing, then prev and play", {Step::Prev, Step::Play}},
};

// Plays the tune into its second tone, restarts it as `restart` says and
// judges what the monitor hears after the last "play".
::testing::AssertionResult restartsFromTheStart(const Restart& restart, const MonitorRecorder& recorder)
{
    const auto output = platform::sound::makeTuneOutput();
    output->load(twoTones());
    output->play();
    // Into the second tone: the tune no longer plays from its start.
    if (!recorder.waitFor([](const auto& s) { return endsWith(s, kHighHz); }, kWaitMs))
        return ::testing::AssertionFailure() << "the tune's second tone never came";
    int64_t mark = 0;
    for (const Step step : restart.steps) {
        switch (step) {
        case Step::Stop:
            output->stop();
            // Stopped for good: 100 ms of silence at the monitor.
            if (!recorder.waitFor([](const auto& s) { return endsInSilence(s, 5); }, kWaitMs))
                return ::testing::AssertionFailure() << "the tune went on after stop";
            break;
        case Step::Prev:
            output->prev();
            break;
        case Step::Play:
            mark = recorder.size();
            output->play();
            break;
        }
    }
    if (!recorder.waitForMore(kMonitorRate, kWaitMs))
        return ::testing::AssertionFailure() << "the monitor stopped recording";
    const std::vector<int16_t> s = recorder.samples();
    output->close();

    // The first tone comes within half a second of the play, and it is the
    // first tone alone for a quarter of a second from there.
    const auto msAt = [mark](int64_t at) { return (at - mark) * 1000 / kMonitorRate; };
    int64_t low = -1;
    for (int64_t at = mark; at <= mark + kMonitorRate / 2 && low < 0; at += kStep)
        if (strengthOf(s, at, kBlock, kLowHz) > kHeard)
            low = at;
    if (low < 0)
        return ::testing::AssertionFailure() << "no " << kLowHz << " Hz within 500 ms of the play; " << kHighHz
                                             << " Hz at 100 ms: " << strengthOf(s, mark + kMonitorRate / 10, kBlock, kHighHz);
    for (int64_t at = low + kStep; at < low + kMonitorRate / 4; at += kStep)
        if (strengthOf(s, at, kBlock, kLowHz) < kHeard || strengthOf(s, at, kBlock, kHighHz) > kAbsent)
            return ::testing::AssertionFailure() << "the first tone from " << msAt(low) << " ms is not alone at "
                                                 << msAt(at) << " ms";
    return ::testing::AssertionSuccess();
}

} // namespace

class TuneAtTheDevice : public sound_test::AtTheDevice {};

TEST_F(TuneAtTheDevice, RestartsFromTheFirstFrame)
{
    for (const Restart& restart : kRestarts)
        EXPECT_TRUE(restartsFromTheStart(restart, recorder())) << restart.name;
}

// The loop's tick comes after the tune's end, when its start is already
// heard again: the start plays on, so the second tone follows one tone
// after the join (not one tone after the tick), with no hole at the join.
TEST_F(TuneAtTheDevice, ALateRestartKeepsTheStartAlreadyPlaying)
{
    const auto output = platform::sound::makeTuneOutput();
    output->load(twoTones());
    output->play();
    ASSERT_TRUE(recorder().waitFor([](const auto& s) { return endsWith(s, kHighHz); }, kWaitMs));
    const int64_t second = recorder().size();
    ASSERT_TRUE(recorder().waitFor(
        [second](const auto& s) { return int64_t(s.size()) > second && endsWith(s, kLowHz); }, kWaitMs))
        << "the start did not follow the end";
    // A tick a tenth of a second late.
    ASSERT_TRUE(recorder().waitForMore(kMonitorRate / 10, kWaitMs));
    output->prev();
    output->play();
    const int64_t restarted = recorder().size();
    ASSERT_TRUE(recorder().waitFor(
        [restarted](const auto& s) { return int64_t(s.size()) > restarted && endsWith(s, kHighHz); }, kWaitMs));
    const std::vector<int16_t> s = recorder().samples();
    output->close();

    constexpr int64_t kMs = kMonitorRate / 1000;
    // Where a tone comes that was absent before: both edges are found
    // by the same measure, so they are measured alike.
    const auto comes = [&s](double hz, int64_t from) {
        bool absent = false;
        for (int64_t at = from; at + kBlock <= int64_t(s.size()); at += kMs) {
            const double strength = strengthOf(s, at, kBlock, hz);
            if (absent && strength > kHeard)
                return at;
            absent = absent || strength < kAbsent;
        }
        return int64_t(-1);
    };
    const int64_t join = comes(kLowHz, second);
    ASSERT_GE(join, 0);
    const int64_t next = comes(kHighHz, join);
    ASSERT_GE(next, 0);
    EXPECT_NEAR(double(next - join) / kMs, 1000.0, 20.0) << "ms from the join to the second tone";
    for (int64_t at = join - 100 * kMs; at < next; at += kStep)
        EXPECT_GT(sound_test::levelOf(s, at, kStep), kAbsent) << "a hole " << (at - join) / kMs << " ms from the join";
}
