// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The flight told by sound, for a player who cannot see the window: a
// steady tone whose pitch is the hero's height, a warning that quickens as
// he nears the top (where the wings melt) or the bottom (where the flight
// ends), and a short sound for each beat and each event. What to sound is
// decided here; a CueDevice renders it. The cues only listen to the game:
// they change no value, no timer and no control.

#include "platform/sound/cue_device.h"

#include <cstdint>

namespace cues {

// The tone: 400 Hz at the bottom to 1600 Hz at the top, two octaves on a
// logarithmic scale, so that each unit of height is the same step of pitch
// (24 cents) wherever the hero is; all of it where small speakers sound
// well. Heights outside 0 to 100 sound as the nearer end.
inline constexpr double kLowestToneHz = 400.0;
inline constexpr double kHighestToneHz = 1600.0;
double toneHz(int altitude);

// The warnings: pulses below the tone's range near the bottom (a fourth
// under its lowest pitch, still high enough for a laptop's speaker), above
// it near the top, so that neither is taken for a height. They start 20 units
// from a limit at 2 a second and quicken by the same step for every unit
// nearer, to 12 a second one unit away and at the limit or beyond it.
inline constexpr int kWarningReach = 20;
inline constexpr double kSlowestWarning = 2.0;
inline constexpr double kFastestWarning = 12.0;
inline constexpr double kBottomWarningHz = 300.0;
inline constexpr double kTopWarningHz = 2400.0;

struct Warning {
    double perSecond = 0;   // 0: no warning
    double hz = 0;
    bool operator==(const Warning&) const = default;
};
Warning warningAt(int altitude);

// A distance that is a multiple of this chimes.
inline constexpr int kChimeEvery = 10;

} // namespace cues

// What the flight tells, turned into the device's sounds. It sends the
// device only what changes: the tone and the warning are set again only
// when the height brings a new pitch or a new pace.
class SoundCues {
public:
    explicit SoundCues(platform::CueDevice& device) : device_(device) {}

    // The flight begins, or the cues are switched on during one.
    void flying(int altitude);
    // The hero's height has changed (a beat, a gravity tick, a checkpoint).
    void altitude(int altitude);
    // A beat that counts nothing; a beat that has made `distance`.
    void beat();
    void countedBeat(int distance);
    void melting();
    void fell();
    void wingsGone();
    void goal();
    // No flight: the tone and the warning off.
    void silence();
    // The voice they are told through.
    platform::CueDevice& device() const { return device_; }

private:
    void end(platform::CueSound sound);
    platform::CueDevice& device_;
    bool flying_ = false;
    double tone_ = 0;
    cues::Warning warning_;
};
