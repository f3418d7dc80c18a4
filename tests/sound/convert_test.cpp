// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Bringing the decoded tune to a rate the sound device accepts.

#include "platform/sound/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using platform::sound::samplesAtRate;
using platform::sound::Pcm;

namespace {

Pcm makePcm(int channels, int rate, const std::vector<int16_t>& samples)
{
    Pcm pcm;
    pcm.channels = channels;
    pcm.sampleRate = rate;
    pcm.samples = QByteArray(reinterpret_cast<const char*>(samples.data()),
                             qsizetype(samples.size() * sizeof(int16_t)));
    return pcm;
}

// The 16-bit samples of bytes, as numbers.
std::vector<double> valuesOf(const QByteArray& bytes)
{
    std::vector<double> out;
    for (qsizetype at = 0; at + qsizetype(sizeof(int16_t)) <= bytes.size(); at += sizeof(int16_t)) {
        int16_t v;
        std::memcpy(&v, bytes.constData() + at, sizeof v);
        out.push_back(double(v));
    }
    return out;
}

struct ConvertCase {
    const char* name;
    int channels;
    int rate;
    std::vector<int16_t> in;
    int toRate;
    std::vector<double> expected;
};

} // namespace

TEST(SamplesAtRate, Table)
{
    const std::vector<ConvertCase> cases = {
        {"same rate", 2, 44100, {1, -2, 300, -400}, 44100, {1, -2, 300, -400}},
        {"double rate interpolates", 1, 1000, {0, 1000, 2000}, 2000, {0, 500, 1000, 1500, 2000, 2000}},
        {"half rate", 1, 2000, {0, 100, 200, 300}, 1000, {0, 200}},
        {"stereo keeps its channels apart", 2, 1000, {0, 1000, -400, 0}, 2000, {0, 1000, -200, 500, -400, 0, -400, 0}},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> values = valuesOf(samplesAtRate(makePcm(c.channels, c.rate, c.in), c.toRate));
        ASSERT_EQ(values.size(), c.expected.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-6) << "sample " << i;
    }
}

// A rate the samples cannot be brought to gives nothing to play rather
// than noise.
TEST(SamplesAtRate, UnusableTargetGivesNothing)
{
    const Pcm pcm = makePcm(1, 8000, {1, 2, 3});
    EXPECT_TRUE(samplesAtRate(pcm, 0).isEmpty());
    EXPECT_TRUE(samplesAtRate(pcm, -8000).isEmpty());
    EXPECT_TRUE(samplesAtRate(Pcm{}, 8000).isEmpty());
}

// The sound server is handed the tune's own rate unless no device plays
// it: a few samples a second (which made the old sound output divide by
// zero) or more than any device takes. Channels stay the file's.
TEST(PlaybackFormat, RatesNoDeviceTakesBecomeACommonOne)
{
    struct RateCase {
        int rate;
        int channels;
        int expected;
    };
    const RateCase cases[] = {
        {1, 1, 8000},          {10, 1, 8000},         {25, 2, 8000},         {49, 1, 8000},
        {50, 1, 8000},         {7999, 2, 8000},       {8000, 1, 8000},       {11025, 1, 11025},
        {22050, 1, 22050},     {44100, 2, 44100},     {48000, 8, 48000},     {384000, 1, 384000},
        {384001, 1, 48000},    {INT32_MAX, 2, 48000},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.rate);
        const pa_sample_spec f = platform::sound::playbackFormat(makePcm(c.channels, c.rate, {0}));
        EXPECT_EQ(int(f.rate), c.expected);
        EXPECT_EQ(int(f.channels), c.channels);
        EXPECT_EQ(f.format, PA_SAMPLE_S16LE);
    }
}

// A tune of a few samples a second still lasts as long, at the rate it is
// played at, and follows its samples: a second of it becomes 8000 frames.
TEST(PlaybackFormat, LowRateTuneKeepsItsLength)
{
    for (const int rate : {1, 10, 25, 49}) {
        SCOPED_TRACE(rate);
        std::vector<int16_t> in;
        for (int i = 0; i < std::max(2, rate); ++i)
            in.push_back(int16_t(i % 2 ? 8000 : -8000));
        const Pcm pcm = makePcm(1, rate, in);
        const int playRate = int(platform::sound::playbackFormat(pcm).rate);
        const std::vector<double> out = valuesOf(samplesAtRate(pcm, playRate));
        ASSERT_EQ(int64_t(out.size()), pcm.frames() * playRate / rate);
        EXPECT_EQ(out.front(), -8000);
        // Between the first two samples the output rises along the line
        // from one to the other: half way at the middle, the second one
        // at its own time (to within one output frame's step).
        const double step = 16000.0 * rate / playRate;
        EXPECT_NEAR(out[size_t(playRate / (2 * rate))], 0.0, step);
        EXPECT_NEAR(out[size_t(playRate / rate)], 8000.0, step);
    }
}
