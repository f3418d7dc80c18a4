// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "assets/tune.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tune {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBeat = 60.0 / kBeatsPerMinute; // seconds
// Every note must have fallen silent this long before the loop's end.
constexpr double kQuietEnd = 0.05;
// The mix's loudest sample, as a share of full scale.
constexpr double kPeak = 0.334;

double frequency(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A rise from silence, a slow fall while held, and a soft fade at the end.
struct Envelope {
    double attack;  // seconds
    double decay;   // time constant of the fall while held, seconds
    double release; // seconds after the note's end
};

double envelopeAt(const Envelope &e, double t, double held)
{
    if (t < 0 || t >= held + e.release)
        return 0;
    double v = t < e.attack ? 0.5 - 0.5 * std::cos(kPi * t / e.attack) : 1.0;
    v *= std::exp(-t / e.decay);
    if (t > held)
        v *= 0.5 + 0.5 * std::cos(kPi * (t - held) / e.release);
    return v;
}

enum class Timbre { Flute, Pad, Bass, Harp, Bell };

struct Voice {
    Timbre timbre;
    Envelope env;
    double gain;
};

const Voice kMelody{Timbre::Flute, {0.05, 3.0, 0.30}, 0.30};
const Voice kPad{Timbre::Pad, {0.60, 30.0, 0.70}, 0.05};
const Voice kBass{Timbre::Bass, {0.06, 2.5, 0.40}, 0.15};
const Voice kHarp{Timbre::Harp, {0.008, 0.6, 0.20}, 0.065};
const Voice kBell{Timbre::Bell, {0.004, 0.35, 0.25}, 0.045};

double wave(Timbre timbre, double phase)
{
    switch (timbre) {
    case Timbre::Flute:
        return std::sin(phase) + 0.18 * std::sin(2 * phase) + 0.06 * std::sin(3 * phase);
    case Timbre::Pad:
        return std::sin(phase) + 0.08 * std::sin(2 * phase);
    case Timbre::Bass:
        return std::sin(phase) + 0.10 * std::sin(2 * phase);
    case Timbre::Harp: // the first odd partials of a triangle
        return std::sin(phase) - std::sin(3 * phase) / 9.0 + std::sin(5 * phase) / 25.0;
    case Timbre::Bell:
        return std::sin(phase) + 0.3 * std::sin(2.01 * phase);
    }
    return 0;
}

// Adds one note into the mix. Beats are counted from the loop's start.
void play(std::vector<double> &mix, const Voice &voice, double startBeat, double beats, int midi)
{
    const double held = beats * kBeat;
    const double seconds = held + voice.env.release;
    const double start = startBeat * kBeat;
    if (start + seconds > double(kLength) / kSampleRate - kQuietEnd)
        throw std::logic_error("a note of the tune rings past the loop's end");
    const long first = std::lround(start * kSampleRate);
    const long count = long(std::ceil(seconds * kSampleRate));
    const double f = frequency(midi);
    double phase = 0;
    double detuned = 0;
    for (long i = 0; i < count; ++i) {
        const double t = double(i) / kSampleRate;
        double s;
        if (voice.timbre == Timbre::Pad) {
            // Two slightly detuned copies give the pad its slow shimmer.
            s = 0.5 * (wave(Timbre::Pad, phase) + wave(Timbre::Pad, detuned));
            detuned += 2 * kPi * f * 1.0025 / kSampleRate;
        } else {
            s = wave(voice.timbre, phase);
        }
        double fNow = f;
        if (voice.timbre == Timbre::Flute && t > 0.3)
            fNow *= 1.0 + 0.003 * std::min(1.0, (t - 0.3) / 0.5) * std::sin(2 * kPi * 5.0 * (t - 0.3));
        phase += 2 * kPi * fNow / kSampleRate;
        mix[std::size_t(first + i)] += voice.gain * envelopeAt(voice.env, t, held) * s;
    }
}

struct Note {
    double beat, beats;
    int midi;
};

// C major pentatonic, one eight-bar phrase. The last bar rests on D over G,
// which leans back into the opening C.
const Note kTune[] = {
    {0, 1, 67},    {1, 1, 72},    {2, 2, 76},                                // C
    {4, 1, 74},    {5, 1, 76},    {6, 1, 72},    {7, 1, 69},                 // Am
    {8, 1.5, 69},  {9.5, 0.5, 72}, {10, 2, 74},                              // F
    {12, 1, 76},   {13, 1, 74},   {14, 2, 67},                               // G
    {16, 1, 67},   {17, 1, 72},   {18, 1, 76},   {19, 1, 79},                // C
    {20, 1.5, 81}, {21.5, 0.5, 79}, {22, 2, 76},                             // Em
    {24, 1, 74},   {25, 1, 76},   {26, 1, 69},   {27, 1, 72},                // F
    {28, 2.2, 74},                                                           // G
};

struct Chord {
    int bass;
    int pad[3];
    int harp[8];
};

const Chord kC{36, {55, 60, 64}, {48, 55, 60, 64, 67, 64, 60, 55}};
const Chord kAm{45, {57, 60, 64}, {45, 52, 57, 60, 64, 60, 57, 52}};
const Chord kF{41, {57, 60, 65}, {41, 48, 53, 57, 60, 57, 53, 48}};
const Chord kG{43, {55, 59, 62}, {43, 50, 55, 59, 62, 59, 55, 50}};
const Chord kEm{40, {55, 59, 64}, {40, 47, 52, 55, 59, 55, 52, 47}};
const Chord *const kBarsChords[kBars] = {&kC, &kAm, &kF, &kG, &kC, &kEm, &kF, &kG};

// High twinkles on the off-beats, like far stars.
const Note kTwinkles[] = {
    {2.5, 0.5, 88}, {6.5, 0.5, 91}, {10.5, 0.5, 93}, {14.5, 0.5, 86},
    {18.5, 0.5, 91}, {22.5, 0.5, 88}, {26.5, 0.5, 93}, {29.5, 0.5, 86},
};

} // namespace

std::vector<std::int16_t> render()
{
    std::vector<double> mix(kLength, 0.0);
    for (const Note &n : kTune)
        play(mix, kMelody, n.beat, n.beats * 0.9, n.midi);
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord &c = *kBarsChords[bar];
        const double at = bar * kBeatsPerBar;
        const bool last = bar == kBars - 1;
        // In the last bar everything lets go a little early, so the loop
        // ends in quiet and the opening bar rises out of it.
        for (int m : c.pad)
            play(mix, kPad, at, last ? 3.2 : 4.0, m);
        play(mix, kBass, at, last ? 3.0 : 3.5, c.bass);
        for (int k = 0; k < 8; ++k)
            play(mix, kHarp, at + 0.5 * k, last && k == 7 ? 0.2 : 0.45, c.harp[k]);
    }
    for (const Note &n : kTwinkles)
        play(mix, kBell, n.beat, n.beats, n.midi);

    double peak = 0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    // The loudest moment at a third of full scale: played on the desktop's
    // two channels the tune then measures -18 LUFS, where games are asked
    // to sit, with its peaks far below clipping.
    const double scale = peak > 0 ? kPeak * 32767.0 / peak : 0.0;
    std::vector<std::int16_t> out(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        out[i] = std::int16_t(std::lround(mix[i] * scale));
    return out;
}

} // namespace tune
