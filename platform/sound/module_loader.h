// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Loads the sound layer's module (sound_output.h) into the program.

#include "platform/sound/sound_output.h"

#include <QString>

namespace platform::sound {

// The layer of the module at `path`, loaded at the first call from any
// thread; null (after one warning) when the module is missing or broken:
// the game then plays silently.
SoundLayer* soundLayer(const QString& path);

} // namespace platform::sound
