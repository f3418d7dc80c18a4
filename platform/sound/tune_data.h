// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The tune as the sound layer holds it: its samples, decoded whole into
// memory with libsndfile on the sound thread. The layouts and limits here
// are shared with the program, which reads a plain wave file's length
// itself (wave_header.h).

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace platform::sound {

// A whole tune as interleaved signed 16-bit samples.
struct Pcm {
    QByteArray samples;
    int channels = 0;
    int sampleRate = 0;

    int64_t frames() const
    {
        return channels > 0 ? samples.size() / (int64_t(channels) * int64_t(sizeof(int16_t))) : 0;
    }
    // frames / rate in milliseconds, rounded down; 0 for no sound.
    int32_t lengthMs() const;
};

// Only the first ten minutes of a file are decoded, and never more than
// 100 MiB of samples: a longer file plays (and reports the length of) that
// first part only.
inline constexpr int64_t kMaxDecodedSeconds = 600;
inline constexpr int64_t kMaxDecodedBytes = int64_t(100) * 1024 * 1024;
// Files with more channels than this are not played at all.
inline constexpr int kMaxChannels = 8;

// The most frames of a file with this layout that are decoded.
inline int64_t maxFramesOf(int channels, int sampleRate)
{
    const int64_t frameBytes = int64_t(std::max(1, channels)) * int64_t(sizeof(int16_t));
    return std::min(kMaxDecodedSeconds * int64_t(sampleRate), kMaxDecodedBytes / frameBytes);
}

// frames / rate in milliseconds, rounded down; 0 for no sound.
inline int32_t lengthMsOf(int64_t frames, int sampleRate)
{
    return sampleRate > 0 ? int32_t(std::min<int64_t>(frames * 1000 / sampleRate, INT32_MAX)) : 0;
}

inline int32_t Pcm::lengthMs() const
{
    return lengthMsOf(frames(), sampleRate);
}

// Decodes a whole file with libsndfile (any format it reads). Returns an
// empty Pcm (no frames) when the file is missing, unreadable, not sound,
// empty or has an unusable layout.
Pcm decodeFile(const QString& path);

// A tune just opened: its length, and its samples when they had to be
// decoded already to learn it.
struct OpenedTune {
    int64_t frames = 0;   // none: the file is no sound
    int32_t lengthMs = 0;
    std::shared_ptr<const Pcm> pcm;
};

// The length of the tune in `path` as the decoder will find it: from the
// header when it states a frame count (libsndfile holds that to what the
// file really contains), else by decoding the file there and then. Length
// 0 for a file that is no sound, exactly when decodeFile finds no frames.
OpenedTune openTune(const QString& path);

} // namespace platform::sound
