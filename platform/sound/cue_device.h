// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The sound cues' voice: what a player who cannot see the window hears of
// the flight, on a stream of its own beside the tune. The game decides what
// to sound and when; a device only renders it. None of its calls waits for
// the sound server, and none reports an error to the game.

namespace platform {

// The short sounds, each played once over the tone.
enum class CueSound {
    Beat,           // a wing beat that counts no distance
    CountedBeat,    // a wing beat that adds a unit of distance
    TenthUnit,      // the chime at every tenth unit of distance
    Melting,        // the wings begin to melt
    FallDeath,      // the hero has sunk to the bottom
    WingsGoneDeath, // the wings are gone
    Goal,           // the star is reached
};

class CueDevice {
public:
    virtual ~CueDevice() = default;
    // The steady tone that follows the hero's height; 0 silences it.
    virtual void setTone(double hz) = 0;
    // A warning pulse of `hz`, `perSecond` times a second; 0 stops it.
    virtual void setWarning(double perSecond, double hz) = 0;
    // One short sound, mixed over the tone and the warning.
    virtual void play(CueSound sound) = 0;
    // The loudness of all of them, 0 (silent) to 1 (full): reached smoothly,
    // so that a change never clicks.
    virtual void setVolume(double level) = 0;
};

} // namespace platform
