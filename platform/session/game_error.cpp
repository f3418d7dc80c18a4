// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/session/game_error.h"

#include <QCoreApplication>

namespace platform {

// Builds the error box text and narrows integers to 16 or 8 bits, throwing GameError rather than
// wrapping a value that does not fit.
QString GameError::message() const
{
    QString text = what_;
    if (!file_.isEmpty())
        text += QStringLiteral("\n") + file_;
    return text;
}

int16_t fit16(int value)
{
    if (value < INT16_MIN || value > INT16_MAX)
        throw GameError(QCoreApplication::translate("Errors", "数値が範囲を超えました（%1）。").arg(value));
    return static_cast<int16_t>(value);
}

uint8_t fit8(int value)
{
    // 255 passes; 256 and -1 throw, where the cast alone would give 0 and 255.
    if (value < 0 || value > UINT8_MAX)
        throw GameError(QCoreApplication::translate("Errors", "数値が範囲を超えました（%1）。").arg(value));
    return static_cast<uint8_t>(value);
}

} // namespace platform
