// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// When the flight is told by sound, and how loud. By default the cues play
// while a screen reader runs. The player's switch under オプション is one
// check mark, ticked while the cues play: choosing it turns them the other
// way. A choice that turns them away from the screen reader's state is
// kept as "on" or "off"; one that brings them back to it is kept as
// "follow the screen reader" again, so a player never has to find a third
// state. The choice and the loudness are kept across runs; --sound-cues and
// --no-sound-cues decide for one run and are not kept.
// The voice that renders the cues is made the first time they are wanted,
// and not before: with them off, nothing of them exists or plays.

#include "platform/sound/cue_device.h"

#include <functional>
#include <memory>
#include <optional>

enum class CueChoice {
    FollowScreenReader,   // on while a screen reader runs
    On,                   // whatever the screen reader
    Off,                  // whatever the screen reader
};

// The loudness steps under 「音の手がかりの大きさ」, softest first.
enum class CueVolume { Soft, Medium, Loud };
inline constexpr int kCueVolumeSteps = 3;

// Whether the cues play, for the player's choice and the screen reader.
bool cuesWanted(CueChoice choice, bool screenReaderRuns);
// The device's level for a step, 0..1.
double cueLevel(CueVolume volume);

// What is kept across runs.
struct CueSettings {
    CueChoice choice = CueChoice::FollowScreenReader;
    CueVolume volume = CueVolume::Loud;
};

namespace platform {
class Settings;
}
// The cue settings as the file keeps them ("sound-cues/switch": follow, on
// or off; "sound-cues/volume": soft, medium or loud): the defaults where
// nothing is kept, and where a word means nothing (the file then said to
// be damaged).
CueSettings readCueSettings(platform::Settings& settings);
void keepCueSettings(platform::Settings& settings, const CueSettings& chosen);

class CueSwitch {
public:
    using MakeDevice = std::function<std::unique_ptr<platform::CueDevice>()>;
    // `kept`: the player's choice as the last run left it; `thisRun`: the
    // command line's, which wins until the player chooses in the game.
    // `use` is told the device to use from now on, or null for none.
    CueSwitch(CueSettings kept, std::optional<CueChoice> thisRun, MakeDevice makeDevice,
              std::function<void(platform::CueDevice*)> use);
    ~CueSwitch();

    // The choice applied with no screen reader known to run (at start-up).
    void start();
    // Told at the first answer from the accessibility bus and at every change.
    void screenReader(bool runs);

    // The player's choices from the menu: the cues turned the other way,
    // and a loudness step. Both are kept (through `keep`).
    void turn();
    void setVolume(CueVolume volume);

    // Whether the cues play (once started) or will play (before): the
    // switch's check mark.
    bool wanted() const;
    bool on() const { return on_; }
    CueVolume volume() const { return kept_.volume; }
    // What the player has chosen, as it would be kept.
    CueSettings kept() const { return kept_; }

    // Told what to keep, at each of the player's choices.
    std::function<void(const CueSettings&)> keep;
    // Told after anything the menu shows has changed.
    std::function<void()> changed;

private:
    void apply();
    CueChoice choiceNow() const { return thisRun_.value_or(kept_.choice); }
    CueSettings kept_;
    std::optional<CueChoice> thisRun_;
    MakeDevice makeDevice_;
    std::function<void(platform::CueDevice*)> use_;
    std::unique_ptr<platform::CueDevice> device_;
    bool started_ = false;
    bool screenReader_ = false;
    bool on_ = false;
};
