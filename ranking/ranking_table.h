// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The rules of the five-place ranking, apart from any box or file: the
// place a flight earns, its entry, and the entries of one run added to a
// table that another copy of the game (or another program) has written.

#include "ranking/rank_record.h"

#include <array>
#include <cstdint>

namespace ranking_table {

using Table = std::array<RankRecord, 5>;

// The first place, from 0, whose score is not above `distance`, or -1 when
// there is none or the flight is not longer than the normal mode's goal.
// A new score thus goes above an equal older one. The table's order is
// taken as it is, sorted or not.
int placeFor(const Table& table, int16_t distance);

// Puts `entry` at `place`: the places below move down one, the fifth is dropped.
void insertAt(Table& table, int place, const RankRecord& entry);

// The entries of `ours` that this run made, in the order they were made,
// entered one by one into `theirs` by the rule of the new game. Where
// `theirs` is the table `ours` was made from, that gives `ours` again.
Table mergedInto(Table theirs, const Table& ours);

} // namespace ranking_table
