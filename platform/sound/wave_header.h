// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The length of a plain wave file, read from its RIFF header by the program
// itself: "open" must know the tune's length at once, and the library that
// decodes sound files belongs to the sound layer, loaded later.

#include <QString>

#include <cstdint>
#include <optional>

namespace platform::sound {

struct WaveHeader {
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;   // whole frames the file really holds
};

// The layout of a little-endian RIFF WAVE file of integer PCM (8, 16, 24 or
// 32 bits) or IEEE float (32 or 64 bits) samples, with a data chunk whose
// length is stated. Anything else (compressed samples, other containers,
// damaged headers) gives nullopt: the sound layer's decoder must be asked.
std::optional<WaveHeader> readWaveHeader(const QString& path);

} // namespace platform::sound
