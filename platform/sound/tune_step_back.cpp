// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT

#include "platform/sound/tune_step_back.h"
#include "platform/sound/sound_output.h"

#include <algorithm>
#include <vector>

namespace platform::sound::tune_step_back {

namespace {

// Touched only on the sound thread: no lock.
struct State {
    bool back = false;
    // Borrowed pointers: TuneHost's destructor calls unfollow before its output is freed, else
    // cuesSound would call a dead one.
    std::vector<Output*> outputs;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void cuesSound(bool sounding)
{
    State& s = state();
    // A repeated value is not passed on to the outputs.
    if (s.back == sounding)
        return;
    s.back = sounding;
    for (Output* out : s.outputs)
        out->stepBack(sounding);
}

void follow(Output* output)
{
    State& s = state();
    s.outputs.push_back(output);
    // A tune output starts out not stepped back, so only true needs telling.
    if (s.back)
        output->stepBack(true);
}

void unfollow(Output* output)
{
    State& s = state();
    // Drops every entry equal to output; a pointer not in the list changes nothing.
    s.outputs.erase(std::remove(s.outputs.begin(), s.outputs.end(), output), s.outputs.end());
}

} // namespace platform::sound::tune_step_back
