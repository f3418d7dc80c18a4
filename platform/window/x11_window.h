// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// A window's dealings with the X server that Qt does not offer: reading its
// properties (the frame the window manager draws around it, where its client
// lies) and fixing its size and place in the X server's own pixels.

#include <QMargins>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

class QWidget;

namespace platform::x11 {

// The X connection Qt runs on, or null on another window system.
xcb_connection_t* connection();

// The atoms of several names, asked for all at once: one round trip.
std::vector<xcb_atom_t> atoms(xcb_connection_t* c, std::initializer_list<const char*> names);

// The 32-bit values of a window's CARDINAL or ATOM property.
std::vector<uint32_t> values32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type);

// The frame (_NET_FRAME_EXTENTS) the window manager says it drew around a
// window, in the X server's pixels; nothing while it has said none.
std::optional<QMargins> frameExtents(const QWidget& window);

// Where a window's client lies on the screen, in the X server's pixels.
std::optional<QPoint> position(const QWidget& window);

// Whether the window manager has put a window into a frame window: its
// parent is another window than the root.
bool inFrame(const QWidget& window);

// Gives a window a fixed size in the X server's pixels, its size hints and
// its size, and where asked puts its client's corner at a point (the window
// manager keeps the client there and draws its frame around it). On a
// scaled desktop not every size or place in X pixels is a whole number of
// Qt's pixels.
void fixSize(const QWidget& window, QSize pixels, std::optional<QPoint> clientAt = std::nullopt);

// Asks the X server to send a key held down as its presses alone, with one
// release when it is let go (XKB's detectable auto-repeat). Otherwise each
// repeat comes as a release and a press, which Qt pairs up again only when
// both have arrived: on a busy machine a held key then reads as many
// presses. False where the server cannot.
bool keepHeldKeysDown();

} // namespace platform::x11
