// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// Before the QApplication is built: the window's pixels go to the X server
// over the connection itself, not through a shared memory segment.
//
// The game repaints the same few star boxes 64 times a second. With shared
// memory, Qt must wait for a round trip to the X server before each paint
// that touches what the server may still be reading from the segment, which
// is every star tick; over the connection a repaint never waits. The areas
// are small (a star tick sends some tens of kilobytes), and one segment
// fewer to set up also shortens the start by a few milliseconds. (Qt asks
// only whether QT_XCB_NO_MITSHM is set, not what it holds.)
void sendPixelsOverTheConnection();

} // namespace platform
