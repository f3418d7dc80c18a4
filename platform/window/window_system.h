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
// With no display at all Qt would abort with a core and an English text,
// or wait for good on a compositor that does not answer: the game says
// which display it could not open, in one line, and ends.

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
    // Why no Wayland compositor takes the game; empty when one answers
    // and Qt can speak to it.
    std::function<QString()> waylandRefusal;
    // The Wayland display the session names (WAYLAND_DISPLAY, or a
    // wayland-0 socket that is there); empty when it names none.
    QByteArray waylandDisplay;
};

struct WindowSystem {
    QByteArray platform;   // the Qt platform to ask for; empty: Qt's own choice
    QString failure;       // set when there is no display to open: the line to print
};

WindowSystem windowSystemFor(const SessionFacts& session);

// Why an X server does not take a client on `display` (connecting to it);
// empty when one does. That connection is held until qtConnected().
// What libxcb says on standard error meanwhile is the server's reason for
// refusing, which this reads instead of letting it through.
QString xServerRefusal(const QByteArray& display);
// Why the Wayland compositor at a socket does not take a client: a round
// trip (wl_display.sync) must come back within `limitMs`; empty when it does.
QString waylandSocketRefusal(const QByteArray& socketPath, int limitMs);
// The same for the Wayland display of the environment (WAYLAND_DISPLAY, or
// wayland-0 in XDG_RUNTIME_DIR), and Qt's Wayland platform must be installed.
QString waylandRefusal();

// Reads the session from the environment and the command line, and asks Qt
// for the platform chosen; call before the application object is made.
// Returns the line to print when there is no display to open (the game
// then ends with status 1), empty otherwise. From then until qtConnected(),
// Qt's own messages are held back: should Qt give up on its platform
// anyway (the X server gone since it was asked, a platform Qt has not),
// the game prints its one line instead of Qt's and ends with status 1.
QString chooseWindowSystem(int argc, char** argv);
// What puts the player's language into the application object, so that the
// line printed when Qt gives up is in that language too.
void speakIfQtGivesUp(std::function<void()> installLanguage);
// Called once the application object is made: lets Qt's messages through
// (those held back first) and closes the probe's X connection.
void qtConnected();

} // namespace platform
