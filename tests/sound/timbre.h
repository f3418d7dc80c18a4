// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// What a sound is like, beyond its level and its loudest pitch: where its
// energy lies (the spectral centroid, the part above a pitch), how pure it
// is (a tone or a noise), and how its loudness runs over time.

#include "measure.h"

#include <cstdint>
#include <vector>

namespace sound_test {

// The level (root mean square, full scale 1) of what lies above `hz` in
// samples [from, from + count); a window that falls off steeply keeps a
// loud low sound from leaking into it.
double levelAbove(const Samples& s, int rate, int64_t from, int64_t count, double hz);

// The level of what lies between loHz and hiHz, as levelAbove.
double levelBetween(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz);

// The power of each bin (rate / count apart) from loHz to hiHz: what a
// spectrum holds, to be compared bin by bin with another of the same size.
std::vector<double> powersOf(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz);

// The centre of the spectrum's energy between loHz and hiHz, in Hz.
double centroidOf(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz);

// How much of the sound is its loudest pitch: near 1 for a pure tone,
// near 0 for a noise.
double purityOf(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz);

// The level of every `step` samples from `from` on, each over `step`
// samples, up to the end.
std::vector<double> loudnessTrack(const Samples& s, int64_t from, int64_t step);

// The loudest pitch between loHz and hiHz, found coarsely then to 1 Hz:
// pitchOf of measure.h, quicker for long searches.
double peakOf(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz);

} // namespace sound_test
