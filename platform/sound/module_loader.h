// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Loads the sound layer's module (sound_output.h) into the program.

#include "platform/sound/sound_output.h"

#include <QString>

namespace platform::sound {

// Why the module at `path` must not be loaded, in the player's words, or
// empty when it may be: it must be a whole shared library of this machine's
// kind. A library cut short would load, and its pages past the file's end
// kill the game (SIGBUS) the first time they are touched.
QString moduleFault(const QString& path);

// The layer of the module at `path`, loaded at the first call from any
// thread; null (after one line on standard error, in the player's
// language) when the module is missing or broken: the game then plays
// silently.
SoundLayer* soundLayer(const QString& path);

} // namespace platform::sound
