// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The one kind of failure that ends the game: a picture that cannot be read,
// a score file that cannot be opened or written, a value out of its range.
// Thrown where it happens, caught once at the top of every event handler.

#include <QString>
#include <stdexcept>

namespace platform {

class GameError : public std::runtime_error {
public:
    // what: the error in the player's words; file: the file it concerns, if any.
    explicit GameError(const QString& what, const QString& file = {})
        : std::runtime_error(what.toStdString()), what_(what), file_(file) {}
    const QString& file() const { return file_; }
    // The text of the error box.
    QString message() const;

private:
    QString what_;
    QString file_;
};

// Stores a result into a signed 16-bit game field, refusing one out of range.
int16_t fit16(int value);
// Likewise for an unsigned 8-bit field.
uint8_t fit8(int value);

} // namespace platform
