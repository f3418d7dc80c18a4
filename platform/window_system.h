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
// when there is no X server. The player's own choice of Qt platform, in
// QT_QPA_PLATFORM or Qt's -platform option, always wins.

#include <QByteArray>

namespace platform {

struct SessionFacts {
    QByteArray chosenPlatform;   // QT_QPA_PLATFORM as the player set it
    bool platformOption = false; // -platform given on the command line
    QByteArray display;          // DISPLAY: an X server is at hand
};

// The Qt platform to ask for, or empty to leave Qt's own choice.
QByteArray qtPlatformFor(const SessionFacts& session);

// Reads the session from the environment and the command line, and asks Qt
// for the platform chosen; call before the application object is made.
void chooseWindowSystem(int argc, char** argv);

} // namespace platform
