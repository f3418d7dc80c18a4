// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "app/cue_switch.h"

bool cuesWanted(CueChoice choice, bool screenReaderRuns)
{
    switch (choice) {
    case CueChoice::On:
        return true;
    case CueChoice::Off:
        return false;
    case CueChoice::FollowScreenReader:
        return screenReaderRuns;
    }
    return false;
}

CueSwitch::CueSwitch(CueChoice choice, MakeDevice makeDevice, std::function<void(platform::CueDevice*)> use)
    : choice_(choice), makeDevice_(std::move(makeDevice)), use_(std::move(use))
{
}

CueSwitch::~CueSwitch()
{
    // The game lets go of the device before it goes.
    if (on_ && use_)
        use_(nullptr);
}

void CueSwitch::start()
{
    apply();
}

void CueSwitch::screenReader(bool runs)
{
    screenReader_ = runs;
    apply();
}

void CueSwitch::apply()
{
    const bool wanted = cuesWanted(choice_, screenReader_);
    if (wanted == on_)
        return;
    if (wanted && !device_)
        device_ = makeDevice_ ? makeDevice_() : nullptr;
    // Kept once made: a screen reader turned off and on again finds the
    // same voice, silenced meanwhile.
    on_ = wanted && device_;
    if (use_)
        use_(on_ ? device_.get() : nullptr);
}
