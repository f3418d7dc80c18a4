// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// When the flight is told by sound: while a screen reader runs, unless the
// player has said otherwise on the command line. The voice that renders the
// cues is made the first time they are wanted, and not before: with them
// off, nothing of them exists or plays.

#include "platform/sound/cue_device.h"

#include <functional>
#include <memory>

enum class CueChoice {
    FollowScreenReader,   // no flag: on while a screen reader runs
    On,                   // --sound-cues
    Off,                  // --no-sound-cues, whatever the screen reader
};

// Whether the cues play, for the player's choice and the screen reader.
bool cuesWanted(CueChoice choice, bool screenReaderRuns);

class CueSwitch {
public:
    using MakeDevice = std::function<std::unique_ptr<platform::CueDevice>()>;
    // `use` is told the device to use from now on, or null for none.
    CueSwitch(CueChoice choice, MakeDevice makeDevice, std::function<void(platform::CueDevice*)> use);
    ~CueSwitch();

    // The choice applied with no screen reader known to run (at start-up).
    void start();
    // Told at the first answer from the accessibility bus and at every change.
    void screenReader(bool runs);
    bool on() const { return on_; }

private:
    void apply();
    CueChoice choice_;
    MakeDevice makeDevice_;
    std::function<void(platform::CueDevice*)> use_;
    std::unique_ptr<platform::CueDevice> device_;
    bool screenReader_ = false;
    bool on_ = false;
};
