// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The wing frames and the window's icon as they are built into the program:
// drawn by assets/builtin_art.cpp when the game is built, not at every start.

#include <QIcon>
#include <QImage>

namespace art {

// The same pixels as wingPicture(frame), 100 x 100 in two colours.
QImage shippedWingPicture(int frame);
// The window's icon: 32 x 32 in 256 colours, and 64 x 64.
QIcon shippedWindowIcon();

} // namespace art
