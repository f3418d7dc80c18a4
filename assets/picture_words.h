// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// What each story picture shows, in a few words, for players who cannot see
// it: screen readers read them where the picture fills the window.

#include <QString>

namespace art {

// The words for the picture file `fileName` ("stt.bmp", "open0.bmp", …);
// empty for any other file.
QString pictureWords(const QString& fileName);

} // namespace art
