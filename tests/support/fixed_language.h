// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The tests, and every copy of the game they start, read the game's own
// Japanese whatever this machine's locale: a test that wants another
// language says so itself.

#include <QByteArray>

namespace testing_support {

inline void fixTheLanguage()
{
    qputenv("LANG", "C.UTF-8");
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        qunsetenv(name);
}

} // namespace testing_support
