// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// What a piece of mono 16-bit sound holds: how loud it is, how strong one
// pitch is in it, and its loudest pitch.

#include <cstdint>
#include <vector>

namespace sound_test {

using Samples = std::vector<int16_t>;

// The strength of `hz` in samples [from, from + count) at `rate` (a Hann
// window's spectrum), relative to a full-scale sine: 1 for a full-scale
// sine of that pitch, near 0 for silence or pitches far from it; 0 when the
// range lies outside the samples.
double strengthOf(const Samples& s, int rate, int64_t from, int64_t count, double hz);

// The root mean square of samples [from, from + count), full scale 1.
double levelOf(const Samples& s, int64_t from, int64_t count);

// The loudest pitch between loHz and hiHz in samples [from, from + count),
// to 1 Hz.
double pitchOf(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz);

} // namespace sound_test
