// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The shared random numbers: uniform in [0, 1), single precision.

#include <cstdint>
#include <random>

namespace platform {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seedFromClock() = 0;
    virtual float next() = 0;
};

class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(uint32_t seed = 1) : gen_(seed) {}
    void seed(uint32_t s) { gen_.seed(s); }
    void seedFromClock() override;
    // 24 random bits over 2^24: every value below 1, evenly spaced.
    float next() override { return float(gen_() >> 8) * (1.0f / 16777216.0f); }

private:
    std::mt19937 gen_;
};

} // namespace platform
