// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The texts of the story, the ending and the deaths. Lines are joined by
// CR LF; the story and ending texts begin with an empty line. The blanks are
// ideographic spaces.

#include <QString>

namespace scene_text {

inline const QString kOpen0 = QStringLiteral(
    "\r\nあるところに\r\nとおいい\u3000よるのほしぞらに\r\nあこがれをもった\u3000せいねんが\u3000いました。");
inline const QString kOpen1 = QStringLiteral(
    "\r\nそこで\r\nせいねんは\u3000ろうではねをつくり\u3000\r\nうちゅうへと\u3000とびだったのです。");
inline const QString kEnd0 = QStringLiteral(
    "\r\nほしにおりたつと\r\nそこは\r\nあれはてた\u3000さばくの\u3000ちでした");
inline const QString kEnd1 = QStringLiteral(
    "\r\nせいねんの\u3000あこがれた\r\nきらきらひかる\u3000あのほしは\r\nとおいいところでしか\r\n"
    "みられないものだったのです");
inline const QString kOtiru1 = QStringLiteral("翼がなくなった\r\n「もう・・・飛べない」");
inline const QString kOtiru2 = QStringLiteral(
    "望みも達せられぬまま\r\n死んでしまった青年の魂は\r\n永久に宇宙を彷徨うのです。");

} // namespace scene_text
