// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "ranking/ranking_table.h"

#include "play/goal.h"

#include <algorithm>
#include <vector>

namespace ranking_table {

int placeFor(const Table& table, int16_t distance)
{
    // A distance of 30 finds no place even in a table of zeros; 31 takes place 0 there.
    for (int i = 0; i < int(table.size()); ++i)
        if (distance >= table[size_t(i)].score && distance > kGoal)
            return i;
    return -1;
}

void insertAt(Table& table, int place, const RankRecord& entry)
{
    // From the bottom up, so that each entry is copied before it is overwritten; place 4 moves
    // nothing.
    for (int j = int(table.size()) - 1; j > place; --j)
        table[size_t(j)] = table[size_t(j - 1)];
    table[size_t(place)] = entry;
}

Table mergedInto(Table theirs, const Table& ours)
{
    std::vector<RankRecord> made;
    for (const RankRecord& r : ours)
        if (r.madeInRun > 0)
            made.push_back(r);
    // Of two equal scores the one entered later lands above, so entering them in table order would
    // swap them.
    std::sort(made.begin(), made.end(),
              [](const RankRecord& a, const RankRecord& b) { return a.madeInRun < b.madeInRun; });
    for (const RankRecord& r : made)
        if (const int i = placeFor(theirs, r.score); i >= 0)
            insertAt(theirs, i, r);
    return theirs;
}

} // namespace ranking_table
