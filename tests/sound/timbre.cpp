// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT

#include "timbre.h"

#include <algorithm>
#include <cmath>

namespace sound_test {

namespace {

// A piece of sound under a four-term Blackman-Harris window (sidelobes
// 92 dB down), ready for the power of any pitch in it.
struct Windowed {
    // Already scaled to full scale 1 and multiplied by the window, so powerAt uses them as they
    // are.
    std::vector<double> samples;
    // The sum of the window's weights. powerAt divides by it, which makes the result independent
    // of both the piece's length and the window's own loss.
    double windowSum = 0;
};

// Callers check the range with inside() first: nothing here guards the index, and a count of 1
// would divide by zero in the window's phase.
Windowed windowed(const Samples& s, int64_t from, int64_t count)
{
    Windowed w;
    w.samples.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        const double x = 2.0 * M_PI * double(i) / double(count - 1);
        const double window = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        w.windowSum += window;
        w.samples[size_t(i)] = double(s[size_t(from + i)]) / 32768.0 * window;
    }
    return w;
}

// The power of `hz` in the windowed piece: the square of a sine's
// amplitude, halved.
double powerAt(const Windowed& w, int rate, double hz)
{
    // Goertzel's recurrence: one pass over the samples gives the power of a single pitch, which
    // need not fall on a bin.
    const double coeff = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    double s1 = 0;
    double s2 = 0;
    for (const double v : w.samples) {
        const double next = v + coeff * s1 - s2;
        s2 = s1;
        s1 = next;
    }
    // Rounding can leave the squared magnitude of a near-silent pitch slightly below zero, and the
    // square root would then give NaN; hence the max. A sine of amplitude 0.5 comes out as 0.5 *
    // 0.5 / 2 = 0.125.
    const double amplitude = 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2)) / w.windowSum;
    return amplitude * amplitude / 2;
}

bool inside(const Samples& s, int64_t from, int64_t count)
{
    return from >= 0 && count > 1 && from + count <= int64_t(s.size());
}

// The window's bins from loHz to hiHz, each bin's power; the window's
// equivalent noise bandwidth is two bins.
template <typename F>
void eachBin(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz, F f)
{
    const Windowed w = windowed(s, from, count);
    const double bin = double(rate) / double(count);
    // Starts at the first whole bin at or above loHz: at 44100 Hz and 4410 samples a bin is 10 Hz,
    // so a loHz of 95 starts at 100. The window spreads a tone over neighbouring bins, whose
    // powers add up to twice its own; halving each makes the sums true.
    for (double hz = std::ceil(loHz / bin) * bin; hz <= hiHz; hz += bin)
        f(hz, powerAt(w, rate, hz) / 2.0);
}

} // namespace

double levelAbove(const Samples& s, int rate, int64_t from, int64_t count, double hz)
{
    if (!inside(s, from, count))
        return 0;
    double power = 0;
    eachBin(s, rate, from, count, hz, rate / 2.0, [&power](double, double p) { power += p; });
    return std::sqrt(power);
}

double levelBetween(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz)
{
    if (!inside(s, from, count))
        return 0;
    double power = 0;
    eachBin(s, rate, from, count, loHz, hiHz, [&power](double, double p) { power += p; });
    return std::sqrt(power);
}

std::vector<double> powersOf(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz)
{
    std::vector<double> powers;
    if (inside(s, from, count))
        eachBin(s, rate, from, count, loHz, hiHz, [&powers](double, double p) { powers.push_back(p); });
    return powers;
}

// The mean pitch weighted by power: powers 1 at 100 Hz and 3 at 200 Hz give 700 / 4 = 175 Hz.
// Silence gives 0.
double centroidOf(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz)
{
    if (!inside(s, from, count))
        return 0;
    double weighted = 0;
    double power = 0;
    eachBin(s, rate, from, count, loHz, hiHz, [&](double hz, double p) {
        weighted += hz * p;
        power += p;
    });
    return power > 0 ? weighted / power : 0;
}

// The peak is sought only between loHz and hiHz, but measured against the whole spectrum, so loud
// sound outside that range lowers the result.
double purityOf(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz)
{
    if (!inside(s, from, count))
        return 0;
    double total = 0;
    eachBin(s, rate, from, count, 0, rate / 2.0, [&total](double, double p) { total += p; });
    if (total <= 0)
        return 0;
    const double peak = peakOf(s, rate, from, count, loHz, hiHz);
    // The peak's power is not halved, as it stands for the whole tone and not for one bin's share.
    // The sum over bins is approximate, so the ratio can pass 1 slightly and is capped.
    return std::min(1.0, powerAt(windowed(s, from, count), rate, peak) / total);
}

// A last piece shorter than step is dropped: 1000 samples from 0 in steps of 300 give three
// levels. The step must be positive, or the loop never ends.
std::vector<double> loudnessTrack(const Samples& s, int64_t from, int64_t step)
{
    std::vector<double> track;
    for (int64_t at = from; at + step <= int64_t(s.size()); at += step)
        track.push_back(levelOf(s, at, step));
    return track;
}

double peakOf(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz)
{
    if (!inside(s, from, count))
        return loHz;
    const Windowed w = windowed(s, from, count);
    // A quarter of a bin, but at least 1 Hz: 2.5 Hz for 4410 samples at 44100 Hz. The window's
    // main lobe is several bins wide, so this step cannot jump over a peak.
    const double coarse = std::max(1.0, double(rate) / double(count) / 4);
    double best = loHz;
    // Below any real power, so the first pitch is taken even in silence, which therefore gives
    // loHz. On a tie the lower pitch stays.
    double bestPower = -1;
    for (double hz = loHz; hz <= hiHz; hz += coarse) {
        const double p = powerAt(w, rate, hz);
        if (p > bestPower) {
            bestPower = p;
            best = hz;
        }
    }
    // Kept apart from best, which moves during the fine search; the loop's upper bound would
    // otherwise move along with it.
    const double centre = best;
    for (double hz = std::max(loHz, centre - coarse); hz <= std::min(hiHz, centre + coarse); hz += 1.0) {
        const double p = powerAt(w, rate, hz);
        if (p > bestPower) {
            bestPower = p;
            best = hz;
        }
    }
    return best;
}

} // namespace sound_test
