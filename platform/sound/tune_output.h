// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Inside the sound layer: the tune's output at the sound server (PulseAudio,
// or PipeWire's PulseAudio interface).

#include "platform/sound/sound_output.h"

#include <memory>

namespace platform::sound {

// A new output with nothing loaded; it talks to the server from the first
// "play" on.
std::unique_ptr<Output> makeTuneOutput();

} // namespace platform::sound
