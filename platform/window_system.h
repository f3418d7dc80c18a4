// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Which of Qt's window systems the game runs on.
//
// On a Wayland desktop a program cannot place its window (the compositor
// decides), and Qt's own decorations there draw minimise and maximise
// buttons the game's window has not. Where the session also offers an X
// server (Xwayland), the game runs through it: there it centres itself and
// the desktop draws its frame as on any X11 desktop. Natively on Wayland only
// when no X server takes the game. The player's own choice of Qt platform,
// in QT_QPA_PLATFORM or Qt's -platform option, always wins.
//
// With no display at all Qt would abort with a core and an English text:
// the game says which display it could not open, in one line, and ends.

#include <QByteArray>
#include <QString>
#include <functional>

namespace platform {

struct SessionFacts {
    QByteArray chosenPlatform;   // -platform's value, else QT_QPA_PLATFORM, as the player set it
    QByteArray display;          // -display's value, else DISPLAY
    // Why no X server takes the game on `display`; empty when one does.
    // Asked only when the answer matters (it opens a connection).
    std::function<QString(const QByteArray& display)> xRefusal;
    // True when a Wayland compositor answers and Qt can speak to it.
    std::function<bool()> waylandAtHand;
};

struct WindowSystem {
    QByteArray platform;   // the Qt platform to ask for; empty: Qt's own choice
    QString failure;       // set when there is no display to open: the line to print
};

WindowSystem windowSystemFor(const SessionFacts& session);

// Why an X server does not take a client on `display` (connecting to it);
// empty when one does. That connection is held until
// releaseXServerProbe(), called once Qt has connected.
QString xServerRefusal(const QByteArray& display);
void releaseXServerProbe();
// True when the Wayland display of the environment (WAYLAND_DISPLAY, or
// wayland-0 in XDG_RUNTIME_DIR) accepts a connection and Qt's Wayland
// platform is installed.
bool waylandDisplayAtHand();

// Reads the session from the environment and the command line, and asks Qt
// for the platform chosen; call before the application object is made.
// Returns the line to print when there is no display to open (the game
// then ends with status 1), empty otherwise.
QString chooseWindowSystem(int argc, char** argv);

} // namespace platform
