// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Inside the sound layer: the sound cues' samples, made as they are played.
// A steady tone that glides to each new pitch, a warning pulse mixed over
// it, and the short sounds over both. Nothing here knows of a sound server:
// the cue stream asks render() for each piece it hands over.

#include "platform/sound/cue_device.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sound {

class CueVoice {
public:
    explicit CueVoice(int sampleRate);

    // As CueDevice's calls: heard from the next sample render() makes.
    void setTone(double hz);
    void setWarning(double perSecond, double hz);
    void play(CueSound sound);
    void setVolume(double level);

    // The next `frames` mono samples.
    void render(int16_t* out, int frames);
    // Nothing but silence until the next call: no tone, no warning and no
    // short sound left, and the last of them faded out.
    bool silent() const;

    // How long each short sound lasts, in seconds.
    static double lengthOf(CueSound sound);

private:
    // A short sound is the same every time: its samples are made once, with
    // the first voice, and read from there.
    struct Shot {
        const std::vector<double>* wave;
        std::size_t age = 0; // samples played of it
    };
    void beginPulse();

    // Plain values only: the cue stream keeps copies of the voice and takes
    // it back to one of them.
    double rate_;
    // The tone: its pitch glides towards the target, its level fades in
    // and out so that it never starts or stops with a click.
    double toneTarget_ = 0;
    double toneHz_ = 0;
    double tonePhase_ = 0;
    double toneLevel_ = 0;
    // The warning: pulses of warnHz_, warnRate_ times a second; warnClock_
    // is the time since the current pulse began, warnPulse_ its length.
    double warnRate_ = 0;
    double warnHz_ = 0;
    double warnClock_ = 1;
    double warnPulse_ = 0;
    double warnPhase_ = 0;
    std::vector<Shot> shots_;
    // The loudness the player chose, and the one played now, gliding to it.
    double volume_ = 1;
    double gain_ = 1;
};

} // namespace platform::sound
