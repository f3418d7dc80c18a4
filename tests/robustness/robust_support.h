// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Helpers shared by the bad-input tests: score records and tables as bytes,
// pictures with lying headers, a child process without root's powers, and
// readings of the process's memory.

#include "test_platform.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace robust {

// One score record as the file holds it: `name` (exactly 10 bytes) and the
// score in two bytes, low byte first.
QByteArray record(const QByteArray& name, int16_t score);
// Five records named AAAAAAAAAA to EEEEEEEEEE with these scores.
QByteArray table(const std::array<int16_t, 5>& scores);

std::vector<int16_t> scores(FOM& f);
// The boxes of one kind shown so far.
std::vector<testing_support::ShownBox> boxes(const testing_support::Game& g,
                                             testing_support::ShownBox::Kind kind);
// The ranking box's line for place `index` (from 0) holding `name` and
// `score`, its control characters shown as spaces.
QString rankingLine(int index, QString name, int score);
// The Latin letters of an error box's first line, leaving out the file's
// name in 「」: the fault must be named in the game's Japanese, not in the
// C library's or Qt's English.
QString latinLetters(const QString& boxText, const QString& fileName);

// A flight of `distance` ends and the restart command offers it to the table.
void offer(testing_support::Game& g, int16_t distance);

// Runs `scenario` in a fresh child process; when the tests run as root the
// child first becomes the user nobody, so that file modes bind as they do
// for a player. The scenario's failures are printed by the child, and the
// case fails unless every check in it held.
void asOrdinaryUser(const std::function<void()>& scenario);

// BMP files: a real one of w x h, and a bare header claiming any size
// followed by `dataBytes` bytes of pixels.
QByteArray realBmp(int w, int h);
QByteArray bmpClaiming(int32_t w, int32_t h, uint16_t bitCount, uint32_t compression, int dataBytes);
// A PNG whose header chunk claims w x h, with valid checksums and a few
// rows of pixels.
QByteArray pngClaiming(uint32_t w, uint32_t h);
QByteArray realPng(int w, int h);

// Virtual memory of the process in KiB: now, and the highest it has been.
long virtualKiB();
long virtualPeakKiB();
// Bytes the heap has handed out and not yet got back.
size_t heapInUse();

} // namespace robust
