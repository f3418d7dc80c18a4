// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/window_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QtGlobal>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

QString noDisplay(const QByteArray& display, const QString& reason)
{
    // A display of blanks alone counts as none, so the message gives only the reason.
    if (display.trimmed().isEmpty())
        return QCoreApplication::translate("CommandLine", "hoshiwatari: ディスプレイを開くことができません（%1）。").arg(reason);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the display name
    // stays as it is.
    return QCoreApplication::translate("CommandLine", "hoshiwatari: ディスプレイ「%1」を開くことができません（%2）。")
        .arg(QString::fromLocal8Bit(display), reason);
}

// Qt's platform name without its options ("xcb:foo=1" is xcb).
QByteArray platformName(const QByteArray& chosen)
{
    // A list such as "wayland;xcb" has no colon and comes back whole, so it does not equal "xcb"
    // later.
    const QByteArray name = chosen.trimmed();
    const qsizetype colon = name.indexOf(':');
    return colon < 0 ? name : name.left(colon);
}

// True when something listens on the Unix socket at this path; a socket file left behind by an
// ended server refuses the connection.
bool connects(const QByteArray& socketPath)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The path must leave room for its closing zero, which the zeroed address supplies; a longer
    // one is refused rather than cut.
    if (socketPath.isEmpty() || size_t(socketPath.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

bool qtSpeaksWayland()
{
    // Empty parts are dropped, else "" would turn into the folder "/platforms".
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    for (const QString& folder : folders)
        if (!QDir(folder + QStringLiteral("/platforms")).entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty())
            return true;
    return false;
}

// The connection kept by the latest successful xServerRefusal(), owned here; null when none is
// held.
xcb_connection_t* g_probe = nullptr;

} // namespace

// May be called at any time, also twice. xServerRefusal() calls it with its new connection already
// open, so a server asked again is not left without a client in between.
void releaseXServerProbe()
{
    if (g_probe)
        xcb_disconnect(g_probe);
    g_probe = nullptr;
}

// At most one field of the result is filled; both empty leaves the choice to Qt.
WindowSystem windowSystemFor(const SessionFacts& session)
{
    // An empty name is answered here, because libxcb would take it as a request to read DISPLAY
    // itself.
    const auto xRefusal = [&session]() -> QString {
        if (session.display.trimmed().isEmpty())
            return QCoreApplication::translate("CommandLine", "DISPLAY が設定されていません");
        return session.xRefusal(session.display);
    };
    const QByteArray chosen = platformName(session.chosenPlatform);
    if (!chosen.isEmpty()) {
        // The player's choice. Only a plain X one is checked first: Qt
        // would abort on a display it cannot open.
        if (chosen == "xcb")
            if (const QString refusal = xRefusal(); !refusal.isEmpty())
                return {{}, noDisplay(session.display, refusal)};
        return {};
    }
    const QString refusal = xRefusal();
    if (refusal.isEmpty())
        return {QByteArrayLiteral("xcb"), {}};
    // Asked only after X has refused, so a session with a working X server never touches the
    // Wayland socket.
    if (session.waylandAtHand())
        return {QByteArrayLiteral("wayland"), {}};
    return {{}, noDisplay(session.display, refusal)};
}

QString xServerRefusal(const QByteArray& display)
{
    int screen = 0;
    // libxcb returns an object even on failure, hence the error query here and the disconnect on
    // the failing path.
    xcb_connection_t* c = xcb_connect(display.constData(), &screen);
    int error = xcb_connection_has_error(c);
    // The name ":0.1" gives screen 1; on a server with one screen 1 >= 1 holds, and the display is
    // refused.
    if (error == 0 && screen >= xcb_setup_roots_length(xcb_get_setup(c)))
        error = XCB_CONN_CLOSED_INVALID_SCREEN;   // Qt opens the screen the name asks for
    if (error == 0) {
        // An X server whose last client leaves resets itself, and refuses
        // the next one meanwhile: stay until Qt has its own connection.
        releaseXServerProbe();
        g_probe = c;
    } else {
        xcb_disconnect(c);
    }
    switch (error) {
    case 0: return {};
    case XCB_CONN_CLOSED_PARSE_ERR: return QCoreApplication::translate("CommandLine", "名前の形が正しくありません");
    case XCB_CONN_CLOSED_INVALID_SCREEN: return QCoreApplication::translate("CommandLine", "その画面がありません");
    case XCB_CONN_ERROR: return QCoreApplication::translate("CommandLine", "X サーバーへの接続に失敗しました");
    default: return QCoreApplication::translate("CommandLine", "X サーバーとのやり取りに失敗しました");
    }
}

bool waylandDisplayAtHand()
{
    // A compositor that started the game hands it a connection ready made.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return qtSpeaksWayland();
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = QByteArrayLiteral("wayland-0");
    // With "wayland-1" and a runtime folder of /run/user/1000 this gives /run/user/1000/wayland-1;
    // an absolute name is used as it stands.
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        name = runtime + '/' + name;
    }
    return connects(name) && qtSpeaksWayland();
}

QString chooseWindowSystem(int argc, char** argv)
{
    SessionFacts session{qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), xServerRefusal, waylandDisplayAtHand};
    // An option in last place has no value and is ignored. Of repeated options the last one wins.
    for (int i = 1; i + 1 < argc; ++i) {
        // Both "-platform" and "--platform" are accepted: one of two leading dashes is skipped.
        const char* option = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
        if (std::strcmp(option, "-platform") == 0)
            session.chosenPlatform = argv[++i];
        else if (std::strcmp(option, "-display") == 0)
            session.display = argv[++i];
    }
    const WindowSystem chosen = windowSystemFor(session);
    // Empty after the player's own choice or a failure: the environment then stays untouched.
    if (!chosen.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", chosen.platform);
    return chosen.failure;
}

} // namespace platform
