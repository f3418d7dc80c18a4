// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The game's night-flight tune: a slow C major pentatonic melody over a soft
// chord pad, harp-like broken chords and a few high twinkles. The game plays
// it in a loop, so every note has died away before the last sample and the
// first note rises from silence.

#include <cstdint>
#include <vector>

namespace tune {

inline constexpr int kSampleRate = 22050;
inline constexpr int kBeatsPerMinute = 60;
inline constexpr int kBars = 8;
inline constexpr int kBeatsPerBar = 4;
inline constexpr int kSamplesPerBeat = kSampleRate * 60 / kBeatsPerMinute;
inline constexpr int kLength = kBars * kBeatsPerBar * kSamplesPerBeat;

// Mono 16-bit samples, kLength of them.
std::vector<std::int16_t> render();

} // namespace tune
