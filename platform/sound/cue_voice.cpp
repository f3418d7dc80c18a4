// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The sound cues' synthesis. Every sound is sines with smooth envelopes, so
// nothing clicks; levels are chosen so the tone, the warning and two short
// sounds together stay below full scale.

#include "platform/sound/cue_voice.h"

#include <algorithm>
#include <cmath>

namespace platform::sound {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
constexpr double kToneLevel = 0.18;
constexpr double kWarningLevel = 0.18;
constexpr double kShotLevel = 0.25;
// The tone reaches a new pitch within about 10 ms (a time constant of 3 ms):
// quick enough to follow every gravity tick, slow enough to glide.
constexpr double kGlideSeconds = 0.003;
// Fades of the tone's and the pulses' edges, and of every short sound's.
constexpr double kFadeSeconds = 0.004;
// A warning pulse lasts this long, or half its period when that is shorter.
constexpr double kPulseSeconds = 0.06;

// A raised-cosine edge: 0 at x <= 0, 1 at x >= 1.
double edge(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(M_PI * x);
}

// Rises over kFadeSeconds from t = 0 and falls over kFadeSeconds to `length`.
double envelope(double t, double length)
{
    return edge(t / kFadeSeconds) * edge((length - t) / kFadeSeconds);
}

// A pitch sliding from `from` to `to` along a geometric path over `length`.
double slide(double from, double to, double t, double length)
{
    return from * std::pow(to / from, std::clamp(t / length, 0.0, 1.0));
}

} // namespace

CueVoice::CueVoice(int sampleRate)
    : rate_(std::max(1, sampleRate))
{
}

double CueVoice::lengthOf(CueSound sound)
{
    switch (sound) {
    case CueSound::Beat:
        return 0.03;
    case CueSound::CountedBeat:
        return 0.045;
    case CueSound::TenthUnit:
        return 0.5;
    case CueSound::Melting:
        return 0.6;
    case CueSound::FallDeath:
        return 0.8;
    case CueSound::WingsGoneDeath:
        return 0.9;
    case CueSound::Goal:
        return 0.7;
    }
    return 0;
}

void CueVoice::setTone(double hz)
{
    const double target = std::isfinite(hz) && hz > 0 ? std::min(hz, rate_ / 4) : 0;
    // From silence the tone starts at its pitch; it only glides between two.
    if (toneTarget_ == 0 && toneLevel_ == 0)
        toneHz_ = target;
    toneTarget_ = target;
}

void CueVoice::setWarning(double perSecond, double hz)
{
    const bool on = std::isfinite(perSecond) && perSecond > 0 && std::isfinite(hz) && hz > 0;
    const bool starts = on && warnRate_ == 0;
    warnRate_ = on ? std::min(perSecond, 1 / (2 * kFadeSeconds + 1 / rate_)) : 0;
    if (on)
        warnHz_ = std::min(hz, rate_ / 4);
    // A warning that starts sounds at once; a pulse already sounding keeps
    // its pitch and its length to its end.
    if (starts && warnClock_ >= warnPulse_)
        beginPulse();
}

void CueVoice::beginPulse()
{
    warnClock_ = 0;
    warnPhase_ = 0;
    warnPulse_ = std::min(kPulseSeconds, 0.5 / warnRate_);
}

void CueVoice::play(CueSound sound)
{
    shots_.push_back(Shot{sound});
}

bool CueVoice::silent() const
{
    return toneTarget_ == 0 && toneLevel_ == 0 && warnRate_ == 0 && warnClock_ >= warnPulse_ && shots_.empty();
}

double CueVoice::shotSample(Shot& shot) const
{
    const double t = double(shot.age) / rate_;
    const double length = lengthOf(shot.sound);
    const double env = envelope(t, length);
    double hz = 0;
    double value = 0;
    switch (shot.sound) {
    case CueSound::Beat:
        // A short high tick.
        hz = 1800;
        value = std::sin(shot.phase) * std::exp(-t / 0.008);
        break;
    case CueSound::CountedBeat:
        // A higher, brighter tick with a second partial.
        hz = 2700;
        value = (std::sin(shot.phase) + 0.4 * std::sin(shot.phase2)) / 1.4 * std::exp(-t / 0.012);
        shot.phase2 += kTwoPi * 1350 / rate_;
        break;
    case CueSound::TenthUnit:
        // A bell: two partials ringing out.
        hz = 1568;
        value = (std::sin(shot.phase) + 0.5 * std::sin(shot.phase2)) / 1.5 * std::exp(-t / 0.15);
        shot.phase2 += kTwoPi * 2093 / rate_;
        break;
    case CueSound::Melting:
        // Sinking and wavering, as the wax gives way.
        hz = slide(1200, 400, t, length) * (1 + 0.03 * std::sin(kTwoPi * 8 * t));
        value = std::sin(shot.phase);
        break;
    case CueSound::FallDeath:
        // A long low fall.
        hz = slide(320, 60, t, length);
        value = (std::sin(shot.phase) + 0.3 * std::sin(3 * shot.phase)) / 1.3 * (1 - 0.5 * t / length);
        break;
    case CueSound::WingsGoneDeath:
        // A falling flutter, the wings gone.
        hz = slide(900, 200, t, length);
        value = std::sin(shot.phase) * (0.6 + 0.4 * std::sin(kTwoPi * 12 * t));
        break;
    case CueSound::Goal: {
        // A rising arpeggio, its top note held.
        static constexpr double kNotes[] = {523.25, 659.25, 783.99, 1046.5};
        const int note = std::min(3, int(t / 0.11));
        hz = kNotes[note];
        const double noteT = t - note * 0.11;
        value = std::sin(shot.phase) * (note < 3 ? envelope(noteT, 0.11) : 1.0);
        break;
    }
    }
    shot.phase = std::fmod(shot.phase + kTwoPi * hz / rate_, kTwoPi);
    ++shot.age;
    return value * env;
}

void CueVoice::render(int16_t* out, int frames)
{
    const double glide = 1.0 - std::exp(-1.0 / (kGlideSeconds * rate_));
    const double fade = 1.0 / (kFadeSeconds * rate_);
    for (int i = 0; i < frames; ++i) {
        double v = 0;

        // The tone.
        if (toneTarget_ > 0) {
            toneHz_ += (toneTarget_ - toneHz_) * glide;
            toneLevel_ = std::min(1.0, toneLevel_ + fade);
        } else {
            toneLevel_ = std::max(0.0, toneLevel_ - fade);
        }
        if (toneLevel_ > 0) {
            // Faded in, the edge is 1: the steady tone spares its cosine.
            v += kToneLevel * (toneLevel_ < 1 ? edge(toneLevel_) : 1.0) * std::sin(tonePhase_);
            tonePhase_ = std::fmod(tonePhase_ + kTwoPi * toneHz_ / rate_, kTwoPi);
        }

        // The warning: a pulse begins every 1 / warnRate_ seconds; one that
        // has begun always ends with its fade.
        if (warnRate_ > 0 && warnClock_ >= 1.0 / warnRate_)
            beginPulse();
        if (warnClock_ < warnPulse_) {
            v += kWarningLevel * envelope(warnClock_, warnPulse_) * std::sin(warnPhase_);
            warnPhase_ = std::fmod(warnPhase_ + kTwoPi * warnHz_ / rate_, kTwoPi);
        }
        if (warnRate_ > 0 || warnClock_ < warnPulse_)
            warnClock_ += 1.0 / rate_;

        // The short sounds.
        for (Shot& shot : shots_)
            v += kShotLevel * shotSample(shot);
        if (!shots_.empty())
            shots_.erase(std::remove_if(shots_.begin(), shots_.end(),
                                        [this](const Shot& s) { return double(s.age) / rate_ >= lengthOf(s.sound); }),
                         shots_.end());

        out[i] = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    }
}

} // namespace platform::sound
