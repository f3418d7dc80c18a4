// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>

// One place of the ranking: a name of exactly 10 characters and the flight's
// distance. A place never filled holds ten NUL characters and 0.
struct RankRecord {
    RankRecord() = default;
    RankRecord(QString name, int16_t score) : name(std::move(name)), score(score) {}

    QString name = QString(10, QChar(0));
    int16_t score = 0;
    // The name's ten bytes as the score file held them. While the name is
    // what they read as, the entry goes back to the file exactly as it came,
    // also bytes that no character stands for.
    QByteArray nameBytes;
    // 0 for an entry read from the file; 1, 2, ... for the entries this run
    // made, in the order they were made.
    int madeInRun = 0;
    // Two entries are the same when they hold the same name and score.
    bool operator==(const RankRecord& o) const { return name == o.name && score == o.score; }
};
