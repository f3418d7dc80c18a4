// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The sound cues: the height as a pitch, the warnings near the limits, a
// sound for each beat and event of the flight.

#include "media/sound_cues.h"

#include <algorithm>
#include <cmath>

using platform::CueSound;

namespace cues {

double toneHz(int altitude)
{
    const int height = std::clamp(altitude, 0, 100);
    return kLowestToneHz * std::pow(kHighestToneHz / kLowestToneHz, height / 100.0);
}

Warning warningAt(int altitude)
{
    const bool nearTop = altitude > 50;
    // Units left to the limit; at the limit or past it, none.
    const int left = std::max(nearTop ? 100 - altitude : altitude, 0);
    if (left > kWarningReach)
        return {};
    const double step = (kFastestWarning - kSlowestWarning) / (kWarningReach - 1);
    const double pace = std::min(kFastestWarning, kSlowestWarning + step * (kWarningReach - left));
    return {pace, nearTop ? kTopWarningHz : kBottomWarningHz};
}

} // namespace cues

void SoundCues::flying(int altitude)
{
    flying_ = true;
    this->altitude(altitude);
}

void SoundCues::altitude(int altitude)
{
    if (!flying_)
        return;
    const double tone = cues::toneHz(altitude);
    if (tone != tone_) {
        tone_ = tone;
        device_.setTone(tone);
    }
    const cues::Warning warning = cues::warningAt(altitude);
    if (warning != warning_) {
        warning_ = warning;
        device_.setWarning(warning.perSecond, warning.hz);
    }
}

void SoundCues::beat()
{
    device_.play(CueSound::Beat);
}

void SoundCues::countedBeat(int distance)
{
    device_.play(CueSound::CountedBeat);
    if (distance % cues::kChimeEvery == 0)
        device_.play(CueSound::TenthUnit);
}

void SoundCues::melting()
{
    device_.play(CueSound::Melting);
}

void SoundCues::fell()
{
    end(CueSound::FallDeath);
}

void SoundCues::wingsGone()
{
    end(CueSound::WingsGoneDeath);
}

void SoundCues::goal()
{
    end(CueSound::Goal);
}

void SoundCues::end(CueSound sound)
{
    silence();
    device_.play(sound);
}

void SoundCues::silence()
{
    flying_ = false;
    if (tone_ != 0) {
        tone_ = 0;
        device_.setTone(0);
    }
    if (warning_ != cues::Warning{}) {
        warning_ = {};
        device_.setWarning(0, 0);
    }
}
