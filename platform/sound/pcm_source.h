// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Inside the sound layer: the format the tune is handed to the sound server
// in, and the samples in memory that the stream is fed from. Kept apart from
// sound_output.h so the tests can drive the read position directly, without
// a sound server.

#include "platform/sound/tune_data.h"

#include <pulse/sample.h>

#include <QByteArray>

#include <atomic>
#include <cstdint>

namespace platform::sound {

// The tune's own channels, 16-bit samples, and its own rate unless that is
// one no sound device plays (a few samples a second, or more than any
// device takes): then a common rate. Length and pitch stay those of the file.
inline constexpr int kLowestPlaybackRate = 8000;
inline constexpr int kHighestPlaybackRate = 384000;
inline constexpr int kCommonPlaybackRate = 48000;
pa_sample_spec playbackFormat(const Pcm& pcm);

// The samples of pcm at `rate`, by linear interpolation between its frames;
// the samples unchanged at their own rate, nothing when there is no rate or
// no sound.
QByteArray samplesAtRate(const Pcm& pcm, int rate);

// The samples the stream reads as the sound server asks for them. The read
// position is atomic: rewind() may come from any thread while the stream
// reads. Reads hand out whole frames only, and 0 bytes at the end.
class PcmSource {
public:
    PcmSource(QByteArray bytes, int bytesPerFrame);

    // Copies up to maxBytes from the read position into `into` and moves on.
    qint64 read(char* into, qint64 maxBytes);
    // Back to the first frame.
    void rewind();
    // Bytes read so far from the start.
    qint64 position() const { return pos_.load(); }
    bool atEnd() const { return pos_.load() >= data_.size(); }

private:
    const QByteArray data_;
    const int frameBytes_;
    std::atomic<qint64> pos_{0};
};

} // namespace platform::sound
