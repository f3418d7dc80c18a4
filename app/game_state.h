// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The one record of values that every part of the game shares.

#include "ranking/rank_record.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

struct GameState {
    QString appDir;                       // the program's folder, ending in one "/"
    std::array<RankRecord, 5> ranking{};  // index 0 is the best place
    int16_t altitude = 0;                 // 0 the bottom of the window, 100 its top
    int16_t distance = 0;                 // units of two wing beats; the flight's score
    int16_t downRate = 0;                 // altitude lost per gravity tick
    int16_t growth = 0;                   // the hero is growth + 10 wide, growth + 30 high
    uint8_t wingFrame = 0;                // 1 shows E(0), 2 shows E(1)
    std::optional<QString> scene;         // "open", "", "end", "otiru1", "otiru2"
    uint8_t page = 0;                     // the next page to show in the scene
};
