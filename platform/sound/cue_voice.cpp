// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The sound cues' synthesis. Each short sound has a timbre of its own, so
// that it is told apart by its colour and shape and not only by its pitch:
// a rustle of noise for the plain beat, a plucked string for the beat that
// counts, a bell for the chime, a wavering slide for the melting wax, a
// bright falling whistle for the fall, a fluttering fall of noise for the
// wings, a chord for the goal. Everything keeps below 6 kHz and starts and
// ends on a smooth fade, so nothing clicks on small speakers. The tone sits
// between the two warnings; the beats and the chime sound above it, the
// flight's ends after it, and only the melting slides through its range,
// when the tone is at its very top.

#include "platform/sound/cue_voice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform::sound {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
constexpr double kToneLevel = 0.2;
constexpr double kWarningLevel = 0.16;
// The tone reaches a new pitch within about 10 ms (a time constant of 3 ms):
// quick enough to follow every gravity tick, slow enough to glide.
constexpr double kGlideSeconds = 0.003;
// The tone fades in and out over this long.
constexpr double kToneFadeSeconds = 0.01;
// Fades of the pulses' edges, and of every short sound's end.
constexpr double kFadeSeconds = 0.005;
// A new loudness is reached within about 60 ms (a time constant of 20 ms):
// a glide too slow to click, quick enough to hear the step at once.
constexpr double kVolumeSeconds = 0.02;
// A warning pulse lasts this long, or half its period when that is shorter.
constexpr double kPulseSeconds = 0.06;

// A raised-cosine edge: 0 at x <= 0, 1 at x >= 1.
double edge(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(M_PI * x);
}

// Rises over `attack` from t = 0 and falls over kFadeSeconds to `length`.
double envelope(double t, double length, double attack = kFadeSeconds)
{
    return edge(t / attack) * edge((length - t) / kFadeSeconds);
}

// The mix kept below full scale: what rises above kKnee (the rare moment
// when a beat, the tone and a pulse all peak together) is bent down
// smoothly rather than cut off with a crack.
constexpr double kKnee = 0.9;
double limited(double v)
{
    const double over = std::abs(v) - kKnee;
    if (over <= 0)
        return v;
    return std::copysign(kKnee + (1 - kKnee) * std::tanh(over / (1 - kKnee)), v);
}

// A pitch sliding from `from` to `to` along a geometric path over `length`.
double slide(double from, double to, double t, double length)
{
    return from * std::pow(to / from, std::clamp(t / length, 0.0, 1.0));
}

// The phase after t seconds of a pitch that slides from `from` to `to`
// over `length` (then stays): the integral of the slide.
double slidPhase(double from, double to, double t, double length)
{
    const double k = std::log(to / from) / length;
    const double within = std::min(t, length);
    const double phase = std::abs(k) < 1e-12 ? from * within : from * (std::exp(k * within) - 1) / k;
    return kTwoPi * (phase + to * std::max(0.0, t - length));
}

// A band of noise, made of many sines of scattered pitches and phases:
// noise that holds nothing outside its band, so its onset is as smooth as
// its envelope. The scatter is fixed, so each sound is the same every time.
struct Partial {
    double where; // 0 to 1 across the band
    double phase; // of a turn
};
constexpr int kNoisePartials = 40;
constexpr std::array<Partial, kNoisePartials> scatter()
{
    std::array<Partial, kNoisePartials> partials{};
    uint32_t x = 2463534242u; // a fixed start: the same scatter every build
    const auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return double(x) / 4294967296.0;
    };
    for (int i = 0; i < kNoisePartials; ++i) {
        // One sine in each of the band's slices, somewhere inside it.
        partials[size_t(i)].where = (i + next()) / kNoisePartials;
        partials[size_t(i)].phase = next();
    }
    return partials;
}
constexpr std::array<Partial, kNoisePartials> kScatter = scatter();

// The band from loHz to hiHz at the moment the band's lowest sine has
// reached `loPhase`; the others keep their places in the band, so a band
// whose lowest pitch slides slides whole. Its level is that of a sine of
// amplitude 1.
double noiseBand(double loHz, double hiHz, double loPhase)
{
    double sum = 0;
    for (const Partial& p : kScatter) {
        const double ratio = 1 + (hiHz / loHz - 1) * p.where;
        sum += std::sin(loPhase * ratio + kTwoPi * p.phase);
    }
    return sum * std::sqrt(1.0 / kNoisePartials);
}

// The chime rings out this long after it is asked for, when the beat that
// comes with it has died down.
constexpr double kChimeAfterSeconds = 0.06;

// The chord the goal rises through: C, E, G and the high C, one after the
// other, each ringing on.
constexpr double kGoalNotes[] = {523.25, 659.25, 783.99, 1046.5};
constexpr double kGoalNoteSeconds = 0.12;

// Every sample of a short sound (below).
const std::vector<double>& shotWave(CueSound sound, double rate);

} // namespace

CueVoice::CueVoice(int sampleRate)
    : rate_(std::max(1, sampleRate))
{
    // Every short sound made now, once for the run: made at its first play,
    // the noisiest would hold up the change that plays it by milliseconds.
    for (const CueSound sound : {CueSound::Beat, CueSound::CountedBeat, CueSound::TenthUnit, CueSound::Melting,
                                 CueSound::FallDeath, CueSound::WingsGoneDeath, CueSound::Goal})
        shotWave(sound, rate_);
}

double CueVoice::lengthOf(CueSound sound)
{
    switch (sound) {
    case CueSound::Beat:
        return 0.04;
    case CueSound::CountedBeat:
        return 0.09;
    case CueSound::TenthUnit:
        return 0.9;
    case CueSound::Melting:
        return 0.7;
    case CueSound::FallDeath:
        return 0.9;
    case CueSound::WingsGoneDeath:
        return 1.0;
    case CueSound::Goal:
        return 1.2;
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
    shots_.push_back(Shot{&shotWave(sound, rate_)});
}

void CueVoice::setVolume(double level)
{
    volume_ = std::clamp(level, 0.0, 1.0);
    // With nothing to hear there is nothing to glide: the next sound starts
    // at the new loudness.
    if (silent())
        gain_ = volume_;
}

bool CueVoice::silent() const
{
    return toneTarget_ == 0 && toneLevel_ == 0 && warnRate_ == 0 && warnClock_ >= warnPulse_ && shots_.empty();
}

namespace {

// The sample of `sound` at `age` samples from its start; `phase` carries a
// gliding pitch from one sample to the next.
double shotSample(CueSound sound, int64_t age, double& phase, double rate)
{
    const double t = double(age) / rate;
    const double length = CueVoice::lengthOf(sound);
    switch (sound) {
    case CueSound::Beat:
        // A soft rustle: a short burst of noise between 1.8 and 4.2 kHz, above
        // the tone.
        return 0.45 * noiseBand(1800, 4200, kTwoPi * 1800 * t) * std::exp(-t / 0.012) * envelope(t, length, 0.004);
    case CueSound::CountedBeat: {
        // A plucked string at 2.6 kHz: struck bright, its overtone dying
        // first.
        const double p = kTwoPi * 2637 * t;
        const double value = std::sin(p) * std::exp(-t / 0.025) + 0.45 * std::sin(2 * p) * std::exp(-t / 0.008);
        return 0.42 * value * envelope(t, length, 0.003);
    }
    case CueSound::TenthUnit: {
        // A bell: inharmonic partials ringing out, the highest first, two
        // close ones at the bottom beating slowly. It is struck just after
        // the beat that counts it, which comes with it: two strokes, heard
        // apart, whose peaks never add up.
        struct Ring {
            double hz, level, decay;
        };
        static constexpr Ring kRings[] = {
            {1975.5, 1.0, 0.35}, {1979.5, 0.6, 0.35}, {3022.0, 0.5, 0.16}, {4760.0, 0.3, 0.07},
        };
        const double struck = t - kChimeAfterSeconds;
        if (struck <= 0)
            return 0;
        double value = 0;
        for (const Ring& r : kRings)
            value += r.level * std::sin(kTwoPi * r.hz * struck) * std::exp(-struck / r.decay);
        return 0.22 * value * envelope(struck, length - kChimeAfterSeconds, 0.003);
    }
    case CueSound::Melting: {
        // The wax giving way: a slide down from 1.5 kHz to 550 Hz that
        // wavers deeply, seven times a second.
        const double hz = slide(1500, 550, t, length) * (1 + 0.05 * std::sin(kTwoPi * 7 * t));
        const double value = std::sin(phase) + 0.35 * std::sin(2 * phase);
        phase = std::fmod(phase + kTwoPi * hz / rate, kTwoPi);
        return 0.26 * value * envelope(t, length, 0.01);
    }
    case CueSound::FallDeath: {
        // A long fall: a bright whistle sliding from 900 Hz down to 220 Hz,
        // its overtones carrying it on speakers that lose the low end.
        const double phase = slidPhase(900, 220, t, length);
        double value = 0;
        for (int k = 1; k <= 5; ++k)
            value += std::sin(k * phase) / k;
        return 0.25 * value * (1 - 0.5 * t / length) * envelope(t, length, 0.008);
    }
    case CueSound::WingsGoneDeath: {
        // The wings gone: a fluttering rush of noise falling from around
        // 3 kHz to around 700 Hz, thirteen times a second.
        const double loPhase = slidPhase(2000, 470, t, length);
        const double flutter = 0.55 + 0.45 * std::sin(kTwoPi * 13 * t - M_PI / 2);
        return 0.22 * noiseBand(2000, 4000, loPhase) * flutter * envelope(t, length, 0.01);
    }
    case CueSound::Goal: {
        // A rising arpeggio whose notes ring on into a chord.
        double value = 0;
        for (int note = 0; note < 4; ++note) {
            const double noteT = t - note * kGoalNoteSeconds;
            if (noteT <= 0)
                break;
            const double p = kTwoPi * kGoalNotes[note] * noteT;
            value += (std::sin(p) + 0.25 * std::sin(2 * p)) * std::exp(-noteT / 0.5) * edge(noteT / 0.005);
        }
        return 0.16 * value * edge((length - t) / 0.03);
    }
    }
    return 0;
}

// Every sample of `sound` at `rate`, to its end: made once, kept for the
// rest of the run (five seconds of sound in all).
const std::vector<double>& shotWave(CueSound sound, double rate)
{
    static std::mutex lock;
    static std::map<std::pair<CueSound, double>, std::unique_ptr<const std::vector<double>>> made;
    const std::lock_guard locked(lock);
    auto& wave = made[{sound, rate}];
    if (!wave) {
        auto samples = std::make_unique<std::vector<double>>();
        double phase = 0;
        int64_t age = 0;
        do
            samples->push_back(shotSample(sound, age, phase, rate));
        while (double(++age) / rate < CueVoice::lengthOf(sound));
        wave = std::move(samples);
    }
    return *wave;
}

} // namespace

void CueVoice::render(int16_t* out, int frames)
{
    const double glide = 1.0 - std::exp(-1.0 / (kGlideSeconds * rate_));
    const double fade = 1.0 / (kToneFadeSeconds * rate_);
    const double settle = 1.0 - std::exp(-1.0 / (kVolumeSeconds * rate_));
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
            // Under a turn a sample: one turn less is the remainder, exactly.
            tonePhase_ += kTwoPi * toneHz_ / rate_;
            if (tonePhase_ >= kTwoPi)
                tonePhase_ -= kTwoPi;
        }

        // The warning: a pulse begins every 1 / warnRate_ seconds; one that
        // has begun always ends with its fade.
        if (warnRate_ > 0 && warnClock_ >= 1.0 / warnRate_)
            beginPulse();
        if (warnClock_ < warnPulse_) {
            v += kWarningLevel * envelope(warnClock_, warnPulse_) * std::sin(warnPhase_);
            warnPhase_ += kTwoPi * warnHz_ / rate_;
            if (warnPhase_ >= kTwoPi)
                warnPhase_ -= kTwoPi;
        }
        if (warnRate_ > 0 || warnClock_ < warnPulse_)
            warnClock_ += 1.0 / rate_;

        // The short sounds.
        bool ended = false;
        for (Shot& shot : shots_) {
            v += (*shot.wave)[shot.age];
            ended |= ++shot.age >= shot.wave->size();
        }
        if (ended)
            shots_.erase(std::remove_if(shots_.begin(), shots_.end(),
                                        [](const Shot& s) { return s.age >= s.wave->size(); }),
                         shots_.end());

        gain_ += (volume_ - gain_) * settle;
        out[i] = int16_t(std::lround(limited(v * gain_) * 32767));
    }
}

} // namespace platform::sound
