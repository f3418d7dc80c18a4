// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The texts of the story, the ending and the deaths. Lines are joined by
// CR LF; the story and ending texts begin with an empty line. The blanks are
// ideographic spaces.

#include <QCoreApplication>
#include <QString>

namespace scene_text {

// One of the texts below in the player's language.
inline QString shown(const char* text) { return QCoreApplication::translate("Story", text); }

inline const char* const kOpen0 = QT_TRANSLATE_NOOP("Story",
    "\r\nあるところに\r\nとおいい\u3000よるのほしぞらに\r\nあこがれをもった\u3000せいねんが\u3000いました。");
inline const char* const kOpen1 = QT_TRANSLATE_NOOP("Story",
    "\r\nそこで\r\nせいねんは\u3000ろうではねをつくり\u3000\r\nうちゅうへと\u3000とびだったのです。");
inline const char* const kEnd0 = QT_TRANSLATE_NOOP("Story",
    "\r\nほしにおりたつと\r\nそこは\r\nあれはてた\u3000さばくの\u3000ちでした");
inline const char* const kEnd1 = QT_TRANSLATE_NOOP("Story",
    "\r\nせいねんの\u3000あこがれた\r\nきらきらひかる\u3000あのほしは\r\nとおいいところでしか\r\n"
    "みられないものだったのです");
inline const char* const kOtiru1 = QT_TRANSLATE_NOOP("Story", "翼がなくなった\r\n「もう・・・飛べない」");
inline const char* const kOtiru2 = QT_TRANSLATE_NOOP("Story",
    "望みも達せられぬまま\r\n死んでしまった青年の魂は\r\n永久に宇宙を彷徨うのです。");

} // namespace scene_text
