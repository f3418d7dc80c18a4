// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QString>

namespace help_text {

// Looked up anew at each call, so the text follows whichever translator is installed then.
inline QString howToPlay()
{
    // The adjacent literals join into one lookup key; change any character and existing
    // translations no longer match.
    return QCoreApplication::translate("Help",
    "マウスクリックでミルテオが羽ばたきます。\r\n"
    "飛びすぎると羽が溶けて\r\n"
    "ミルテオノ飛行ダウン率が上がります。\r\n"
    "下がりすぎると死にます。\r\n"
    "オプションの無限メニュウで\r\n"
    "何処までも飛んでいくことが出来ます。\r\n"
    "（コンピューターの限界まで）");
}

inline QString version() { return QCoreApplication::translate("Help", "ホシワタリver1.01\r\nby ホシワタリ開発チーム"); }

} // namespace help_text
