// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// What went wrong, in the player's words: the reasons the error boxes give
// for a file that cannot be used. Every one is the game's own Japanese text,
// never the C library's English one.

#include <QString>

namespace platform {

// The reason for the C library's error number `err`.
QString reasonForError(int err);
// The reason a path (links followed) is no plain file: a pipe, a socket or
// a device. Empty for a regular file, a folder or nothing at all; also for
// a character device such as /dev/null when `characterDeviceIsFine`.
QString notAFileReason(const QString& path, bool characterDeviceIsFine = false);

} // namespace platform
