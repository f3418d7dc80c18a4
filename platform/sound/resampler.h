// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Inside the sound layer: the format the tune is handed to the sound server
// in, and its samples brought to that format's rate.

#include "platform/sound/tune_data.h"

#include <pulse/sample.h>

#include <QByteArray>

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

} // namespace platform::sound
