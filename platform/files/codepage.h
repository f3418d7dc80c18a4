// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Text to and from code page 932 (Japanese Shift-JIS as the desktop knew it),
// through glibc's iconv.

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// Each character separately, in order: its bytes, or "?" if it has none.
QList<QByteArray> toCodePage932Chars(const QString& text);
// A byte sequence the code page does not define becomes "?", one per byte.
QString fromCodePage932(const QByteArray& bytes);

} // namespace platform
