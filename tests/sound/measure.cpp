// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT

#include "measure.h"

#include <algorithm>
#include <cmath>

namespace sound_test {

double strengthOf(const Samples& s, int rate, int64_t from, int64_t count, double hz)
{
    // A count of 1 would make the window below divide by zero.
    if (from < 0 || count <= 1 || from + count > int64_t(s.size()))
        return 0;
    // Goertzel's recurrence over the windowed samples.
    const double w = 2.0 * M_PI * hz / rate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0;
    double s2 = 0;
    double windowSum = 0;
    for (int64_t i = 0; i < count; ++i) {
        // The window falls to 0 at both ends, so a range that cuts a sine mid-wave spreads less of
        // it onto other pitches.
        const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(count - 1));
        windowSum += window;
        const double v = double(s[size_t(from + i)]) / 32768.0 * window + coeff * s1 - s2;
        s2 = s1;
        s1 = v;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A sine of amplitude A sums to about A * windowSum / 2, hence the factor 2. Rounding can push
    // the power just below 0, which the root must not see.
    return 2.0 * std::sqrt(std::max(0.0, power)) / windowSum;
}

// A full-scale sine gives about 0.707 here, but 1 in strengthOf.
double levelOf(const Samples& s, int64_t from, int64_t count)
{
    if (from < 0 || count <= 0 || from + count > int64_t(s.size()))
        return 0;
    double sum = 0;
    for (int64_t i = from; i < from + count; ++i) {
        const double v = double(s[size_t(i)]) / 32768.0;
        sum += v * v;
    }
    return std::sqrt(sum / double(count));
}

double pitchOf(const Samples& s, int rate, int64_t from, int64_t count, double loHz, double hiHz)
{
    double best = loHz;
    // Below any strength, so the first pitch always replaces it; in silence or outside the samples
    // the result is loHz.
    double bestStrength = -1;
    for (double hz = loHz; hz <= hiHz; hz += 1.0) {
        const double m = strengthOf(s, rate, from, count, hz);
        if (m > bestStrength) {
            bestStrength = m;
            best = hz;
        }
    }
    return best;
}

} // namespace sound_test
