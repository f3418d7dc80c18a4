// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// On the sound thread, and only there: whether the tune steps back for the
// sound cues now, and the tune's outputs that follow it. The cue player
// says when the cues sound; every tune output follows, one made later too.

namespace platform::sound {

class Output;

namespace tune_step_back {

// The cues sound (true) or have gone quiet (false).
void cuesSound(bool sounding);
// A tune output, told the step back at once and at every change from now
// on, until it is let go of.
void follow(Output* output);
void unfollow(Output* output);

} // namespace tune_step_back

} // namespace platform::sound
