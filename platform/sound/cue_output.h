// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Inside the sound layer: the sound cues' own stream at the sound server,
// beside the tune's, with the role a mixer shows for accessibility.

#include "platform/sound/cue_device.h"

#include <memory>

namespace platform::sound {

// A new cue stream; it connects to the server at once. Its calls come from
// one thread (the sound thread) and never wait for the server.
std::unique_ptr<CueDevice> makeCueOutput();

} // namespace platform::sound
