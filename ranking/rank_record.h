#pragma once

#include <QString>
#include <cstdint>

// One place of the ranking: a name of exactly 10 characters and the flight's
// distance. A place never filled holds ten NUL characters and 0.
struct RankRecord {
    QString name = QString(10, QChar(0));
    int16_t score = 0;
    bool operator==(const RankRecord&) const = default;
};
