// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The one sound thread shared by every player: everything that talks to
// the sound server runs there, so the game's event thread never waits for
// the server, which may be slow, absent, or gone.

class QThread;

namespace platform::sound {

// The sound thread, started at the first call and stopped (for at most two
// seconds) when the application ends; null without an application.
QThread* sharedSoundThread();

// Waits until the shared sound thread has carried out every command posted
// to it so far, for at most timeoutMs. True when it has, or when no sound
// thread was ever started.
bool waitForSoundThread(int timeoutMs);

} // namespace platform::sound
