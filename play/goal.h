// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The flight's goal, which the ranking's rule is measured against too.

#include <cstdint>

// The distance at which a flight in normal mode reaches its goal. Only a
// longer flight, one made in infinite mode, enters the ranking.
inline constexpr int16_t kGoal = 30;
