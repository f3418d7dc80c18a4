// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Bringing the decoded tune to a format the sound device accepts.

#include "platform/sound/pcm_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using platform::sound::convertPcm;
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

QAudioFormat makeFormat(int channels, int rate, QAudioFormat::SampleFormat sample)
{
    QAudioFormat f;
    f.setChannelCount(channels);
    f.setSampleRate(rate);
    f.setSampleFormat(sample);
    return f;
}

// The samples of bytes in the given format, as numbers.
std::vector<double> valuesOf(const QByteArray& bytes, QAudioFormat::SampleFormat sample)
{
    std::vector<double> out;
    const char* p = bytes.constData();
    auto take = [&](auto v) {
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        out.push_back(double(v));
    };
    while (p < bytes.constData() + bytes.size()) {
        switch (sample) {
        case QAudioFormat::UInt8: take(uint8_t{}); break;
        case QAudioFormat::Int16: take(int16_t{}); break;
        case QAudioFormat::Int32: take(int32_t{}); break;
        case QAudioFormat::Float: take(float{}); break;
        default: return out;
        }
    }
    return out;
}

struct ConvertCase {
    const char* name;
    int channels;
    int rate;
    std::vector<int16_t> in;
    QAudioFormat to;
    std::vector<double> expected;
};

} // namespace

TEST(ConvertPcm, Table)
{
    const std::vector<ConvertCase> cases = {
        {"same format", 2, 44100, {1, -2, 300, -400}, makeFormat(2, 44100, QAudioFormat::Int16), {1, -2, 300, -400}},
        {"mono to stereo", 1, 8000, {100, -200, 300}, makeFormat(2, 8000, QAudioFormat::Int16),
         {100, 100, -200, -200, 300, 300}},
        {"stereo to mono mixes", 2, 8000, {100, 300, -1000, 0}, makeFormat(1, 8000, QAudioFormat::Int16), {200, -500}},
        {"stereo to four repeats", 2, 8000, {1, 2}, makeFormat(4, 8000, QAudioFormat::Int16), {1, 2, 1, 2}},
        {"double rate interpolates", 1, 1000, {0, 1000, 2000}, makeFormat(1, 2000, QAudioFormat::Int16),
         {0, 500, 1000, 1500, 2000, 2000}},
        {"half rate", 1, 2000, {0, 100, 200, 300}, makeFormat(1, 1000, QAudioFormat::Int16), {0, 200}},
        {"to float", 1, 8000, {16384, -32768, 0}, makeFormat(1, 8000, QAudioFormat::Float), {0.5, -1.0, 0.0}},
        {"to unsigned 8-bit", 1, 8000, {0, -32768, 32767, 256}, makeFormat(1, 8000, QAudioFormat::UInt8),
         {128, 0, 255, 129}},
        {"to 32-bit", 1, 8000, {1, -1, 32767}, makeFormat(1, 8000, QAudioFormat::Int32),
         {65536, -65536, 32767.0 * 65536}},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray out = convertPcm(makePcm(c.channels, c.rate, c.in), c.to);
        const std::vector<double> values = valuesOf(out, c.to.sampleFormat());
        ASSERT_EQ(values.size(), c.expected.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-6) << "sample " << i;
    }
}

// A format the converter cannot produce gives nothing to play rather than
// noise.
TEST(ConvertPcm, UnusableTargetGivesNothing)
{
    const Pcm pcm = makePcm(1, 8000, {1, 2, 3});
    EXPECT_TRUE(convertPcm(pcm, QAudioFormat{}).isEmpty());
    EXPECT_TRUE(convertPcm(pcm, makeFormat(0, 8000, QAudioFormat::Int16)).isEmpty());
    EXPECT_TRUE(convertPcm(Pcm{}, makeFormat(1, 8000, QAudioFormat::Int16)).isEmpty());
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
        const QAudioFormat f = platform::sound::playbackFormat(makePcm(c.channels, c.rate, {0}));
        EXPECT_EQ(f.sampleRate(), c.expected);
        EXPECT_EQ(f.channelCount(), c.channels);
        EXPECT_EQ(f.sampleFormat(), QAudioFormat::Int16);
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
        const QAudioFormat f = platform::sound::playbackFormat(pcm);
        const std::vector<double> out = valuesOf(convertPcm(pcm, f), QAudioFormat::Int16);
        ASSERT_EQ(int64_t(out.size()), pcm.frames() * f.sampleRate() / rate);
        EXPECT_EQ(out.front(), -8000);
        // Between the first two samples the output rises along the line
        // from one to the other: half way at the middle, the second one
        // at its own time (to within one output frame's step).
        const double step = 16000.0 * rate / f.sampleRate();
        EXPECT_NEAR(out[size_t(f.sampleRate() / (2 * rate))], 0.0, step);
        EXPECT_NEAR(out[size_t(f.sampleRate() / rate)], 8000.0, step);
    }
}
