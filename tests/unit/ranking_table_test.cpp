// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The ranking's rules without the window: the place a flight earns, its
// entry, and one run's entries added to a table another copy has written.

#include "ranking/ranking_table.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using ranking_table::Table;

namespace {

// An entry named by one letter (the rest spaces); `made` counts the run's
// entries from 1, 0 for one read from the file.
RankRecord entry(char letter, int16_t score, int made = 0)
{
    RankRecord r{QString(QChar::fromLatin1(letter)) + QString(9, QLatin1Char(' ')), score};
    r.madeInRun = made;
    return r;
}

// A table of A, B, C, D, E with these scores.
Table lettered(const std::array<int16_t, 5>& scores)
{
    Table t;
    for (size_t i = 0; i < 5; ++i)
        t[i] = entry(char('A' + i), scores[i]);
    return t;
}

// "A500 B400 ..." for a readable comparison; "-" for a place never filled.
std::string shown(const Table& t)
{
    std::string out;
    for (const RankRecord& r : t) {
        if (!out.empty())
            out += ' ';
        out += r.name[0] == QChar(0) ? std::string("-") : r.name.trimmed().toStdString() + std::to_string(r.score);
    }
    return out;
}

} // namespace

TEST(RankingTable, ThePlaceAFlightEarns)
{
    struct Case {
        const char* what;
        std::array<int16_t, 5> scores;
        int16_t distance;
        int place;   // -1: none
    };
    const Case cases[] = {
        {"empty table, 31", {0, 0, 0, 0, 0}, 31, 0},
        {"empty table, exactly 30", {0, 0, 0, 0, 0}, 30, -1},
        {"below the goal, above every score", {-5, -6, -7, -8, -9}, 29, -1},
        {"above all", {500, 400, 300, 200, 100}, 600, 0},
        {"equal to place 2, below place 1", {500, 400, 300, 200, 100}, 300, 2},
        {"between places 3 and 4", {500, 400, 300, 200, 100}, 150, 4},
        {"equal to the last place", {500, 400, 300, 200, 100}, 100, 4},
        {"below all", {500, 400, 300, 200, 100}, 99, -1},
        {"unsorted: the first place not above it", {50, 900, 40, 900, 10}, 60, 0},
        {"unsorted, above the first", {900, 50, 900, 40, 10}, 60, 1},
        {"negative scores are scores", {-5, -6, -7, -8, -9}, 31, 0},
        {"the largest score ties the largest", {32767, 32767, 32767, 32767, 32767}, 32767, 0},
        {"a negative distance", {0, 0, 0, 0, 0}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ranking_table::placeFor(lettered(c.scores), c.distance), c.place);
    }
}

TEST(RankingTable, AnEntryMovesThePlacesBelowDownAndDropsTheFifth)
{
    struct Case {
        int place;
        std::string after;
    };
    const Case cases[] = {
        {0, "N77 A500 B400 C300 D200"},
        {2, "A500 B400 N77 C300 D200"},
        {4, "A500 B400 C300 D200 N77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        Table t = lettered({500, 400, 300, 200, 100});
        ranking_table::insertAt(t, c.place, entry('N', 77, 1));
        EXPECT_EQ(shown(t), c.after);
    }
}

// This run's entries go into the other table one by one, in the order they
// were made, by the rule of the new game; the entries it read from the file
// are the other table's business.
TEST(RankingTable, ThisRunsEntriesEnterAnotherTable)
{
    struct Case {
        const char* what;
        Table theirs;
        Table ours;
        std::string after;
    };
    const Table start = lettered({500, 300, 200, 100, 50});
    const auto with = [](Table t, int place, const RankRecord& e) {
        ranking_table::insertAt(t, place, e);
        return t;
    };
    const Case cases[] = {
        {"none made: theirs as it is", lettered({900, 800, 700, 600, 500}), start,
         "A900 B800 C700 D600 E500"},
        {"one, placed among theirs", start, with(lettered({0, 0, 0, 0, 0}), 0, entry('X', 400, 1)),
         "A500 X400 B300 C200 D100"},
        {"equal to one of theirs: ours goes above", start, with(start, 1, entry('X', 300, 1)),
         "A500 X300 B300 C200 D100"},
        {"two equal of ours: the later above the earlier", start,
         with(with(start, 1, entry('X', 300, 1)), 1, entry('Y', 300, 2)), "A500 Y300 X300 B300 C200"},
        {"made in another order than they stand", lettered({0, 0, 0, 0, 0}),
         {entry('Y', 700, 2), entry('X', 600, 1), entry('Z', 650, 3), {}, {}}, "Y700 Z650 X600 A0 B0"},
        {"no place left for ours", lettered({900, 800, 700, 600, 550}), with(start, 1, entry('X', 400, 1)),
         "A900 B800 C700 D600 E550"},
        {"ours pushed below the fifth by ours", lettered({0, 0, 0, 0, 0}),
         {entry('V', 1000, 6), entry('U', 900, 5), entry('T', 800, 4), entry('S', 700, 3), entry('R', 600, 2)},
         "V1000 U900 T800 S700 R600"},
        {"below the goal, never", lettered({0, 0, 0, 0, 0}), {entry('X', 30, 1), {}, {}, {}, {}}, "A0 B0 C0 D0 E0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(ranking_table::mergedInto(c.theirs, c.ours)), c.after);
    }
}

// Into the very table a run started from, its entries give the run's own
// table again, whatever the flights were: a save that merges where nothing
// changed changes nothing.
TEST(RankingTable, IntoTheTableItStartedFromARunGivesItsOwnTable)
{
    const std::vector<std::vector<int16_t>> runs = {
        {31}, {600, 600, 600}, {150, 450, 99, 300, 1000, 31, 2000}, {40, 30, 41}};
    for (const auto& flights : runs) {
        const Table start = lettered({500, 400, 300, 200, 100});
        Table ours = start;
        int made = 0;
        for (int16_t d : flights)
            if (const int i = ranking_table::placeFor(ours, d); i >= 0) {
                ++made;
                ranking_table::insertAt(ours, i, entry(char('Q' + made), d, made));
            }
        SCOPED_TRACE(shown(ours));
        EXPECT_EQ(shown(ranking_table::mergedInto(start, ours)), shown(ours));
    }
}
