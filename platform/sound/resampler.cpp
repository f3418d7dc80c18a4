// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The tune's playback format and its samples at that format's rate.

#include "platform/sound/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform::sound {

// Keeps a tune's rate when it lies within the playable range and otherwise substitutes another,
// then stretches or shrinks the samples to a given rate by blending neighbouring frames. The two
// functions share no state, so the samples fit the format only if its rate is the one passed on.
pa_sample_spec playbackFormat(const Pcm& pcm)
{
    pa_sample_spec format;
    format.format = PA_SAMPLE_S16LE;
    format.channels = uint8_t(pcm.channels);
    // Too high a rate drops to the common one, not to the upper limit: 4000 becomes 8000, but
    // 400000 becomes 48000.
    format.rate = uint32_t(pcm.sampleRate < kLowestPlaybackRate    ? kLowestPlaybackRate
                           : pcm.sampleRate > kHighestPlaybackRate ? kCommonPlaybackRate
                                                                   : pcm.sampleRate);
    return format;
}

QByteArray samplesAtRate(const Pcm& pcm, int rate)
{
    const int channels = pcm.channels;
    const int64_t from = pcm.sampleRate;
    const int64_t to = rate;
    if (channels < 1 || from < 1 || to < 1)
        return {};
    if (from == to)
        return pcm.samples;
    const int64_t inFrames = pcm.frames();
    const int64_t outFrames = inFrames * to / from;
    // Checked before allocating; one frame going from 48000 to 8000 rounds down to no frames.
    if (outFrames == 0 || outFrames * channels * int64_t(sizeof(int16_t)) > kMaxDecodedBytes * 4)
        return {};

    const auto* in = reinterpret_cast<const int16_t*>(pcm.samples.constData());
    QByteArray bytes(qsizetype(outFrames * channels * int64_t(sizeof(int16_t))), Qt::Uninitialized);
    auto* out = reinterpret_cast<int16_t*>(bytes.data());
    for (int64_t i = 0; i < outFrames; ++i) {
        // Output frame i lies between input frames f0 and f0 + 1.
        const int64_t f0 = i * from / to;
        // The last input frame has no successor, so it blends with itself: 3 frames doubled to 6
        // give f0 = 2 at i = 5, and f1 stays 2.
        const int64_t f1 = std::min(f0 + 1, inFrames - 1);
        const float frac = float(i * from % to) / float(to);
        for (int c = 0; c < channels; ++c) {
            const float a = in[f0 * channels + c];
            const float b = in[f1 * channels + c];
            *out++ = int16_t(std::lround(a + (b - a) * frac));
        }
    }
    return bytes;
}

} // namespace platform::sound
