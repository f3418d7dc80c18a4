// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// One 12-byte record of the score file: the name in code page 932 in bytes
// 0 to 9, the score as a signed 16-bit little-endian number in bytes 10, 11.

#include "ranking/rank_record.h"

#include <QByteArray>

namespace score_record {

inline constexpr int kSize = 12;
inline constexpr int kNameBytes = 10;
inline constexpr int kNameChars = 10;

// An entry whose name still reads as the bytes it was read from gets those
// bytes back. Otherwise characters the code page lacks become "?"; a name
// too long for 10 bytes is cut before the character that would not fit
// whole, then padded with spaces to 10 bytes.
QByteArray encode(const RankRecord& r);
// Never fails: undefined bytes read as "?", a field that decodes to fewer
// than 10 characters is padded with spaces; missing bytes count as 0. The
// name's bytes are kept in the entry.
RankRecord decode(const QByteArray& bytes);

// A typed name placed from the left in exactly 10 characters: cut after
// the tenth or padded with spaces.
QString fitName(const QString& typed);
// What the name prompt gives, as the entry's name: every control character
// (and line or paragraph separator) a space, then fitted to 10 characters.
QString typedName(const QString& typed);
// A name as the ranking box shows it: the same characters as spaces, so
// that each place keeps its one line. The entry itself is left alone.
QString shownName(const QString& name);

} // namespace score_record
