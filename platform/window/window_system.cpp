// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/window/window_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QtGlobal>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace platform {

namespace {

QString noDisplay(const QByteArray& display, const QString& reason)
{
    if (display.trimmed().isEmpty())
        return QCoreApplication::translate("CommandLine", "hoshiwatari: ディスプレイを開くことができません（%1）。").arg(reason);
    return QCoreApplication::translate("CommandLine", "hoshiwatari: ディスプレイ「%1」を開くことができません（%2）。")
        .arg(QString::fromLocal8Bit(display), reason);
}

// Qt's platform name without its options ("xcb:foo=1" is xcb).
QByteArray platformName(const QByteArray& chosen)
{
    const QByteArray name = chosen.trimmed();
    const qsizetype colon = name.indexOf(':');
    return colon < 0 ? name : name.left(colon);
}

bool qtSpeaksWayland()
{
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    for (const QString& folder : folders)
        if (!QDir(folder + QStringLiteral("/platforms")).entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty())
            return true;
    return false;
}

xcb_connection_t* g_probe = nullptr;

void releaseXServerProbe()
{
    if (g_probe)
        xcb_disconnect(g_probe);
    g_probe = nullptr;
}

// How long a Wayland compositor may take to answer a round trip; one that
// works answers in milliseconds.
constexpr int kWaylandAnswerMs = 1500;

// The socket the environment's Wayland display names, and whether it was
// named (WAYLAND_DISPLAY set) or is only the default one.
struct WaylandSocket {
    QByteArray name;   // as the player knows it: WAYLAND_DISPLAY, or wayland-0
    QByteArray path;   // empty without a runtime folder for a relative name
    bool named = false;
};

WaylandSocket waylandSocket()
{
    WaylandSocket socket;
    socket.name = qgetenv("WAYLAND_DISPLAY");
    socket.named = !socket.name.isEmpty();
    if (!socket.named)
        socket.name = QByteArrayLiteral("wayland-0");
    socket.path = socket.name;
    if (!socket.path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        socket.path = runtime.isEmpty() ? QByteArray() : runtime + '/' + socket.name;
    }
    return socket;
}

// What the game says instead of Qt when Qt gives up on its platform.
struct QtStart {
    bool watching = false;
    QByteArray display;    // the X display
    QByteArray platform;   // the platform Qt was asked for; empty: Qt's own (xcb here)
    struct Held {
        QtMsgType type;
        QByteArray category, file, function;
        int line;
        QString text;
    };
    std::vector<Held> held;
    QtMessageHandler qtOwn = nullptr;
    std::function<void()> language;   // puts the player's language into the half-made application
};
QtStart g_start;

void onQtMessageWhileConnecting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        g_start.held.push_back({type, context.category, context.file, context.function, context.line, text});
        return;
    }
    // Qt found no platform it could start: what it said before is about
    // that, and the game's one line replaces all of it, in the player's
    // language.
    if (g_start.language)
        g_start.language();
    const QByteArray chosen = platformName(g_start.platform);
    QByteArray display = g_start.display;
    QString reason;
    if (chosen.isEmpty() || chosen == "xcb") {
        reason = display.trimmed().isEmpty() ? QCoreApplication::translate("CommandLine", "DISPLAY が設定されていません") : xServerRefusal(display);
        if (reason.isEmpty())
            reason = QCoreApplication::translate("CommandLine", "X サーバーとのやり取りに失敗しました");
        releaseXServerProbe();
    } else if (chosen.startsWith("wayland")) {
        display = waylandSocket().name;
        reason = waylandRefusal();
        if (reason.isEmpty())
            reason = QCoreApplication::translate("CommandLine", "Wayland の合成サーバーとのやり取りに失敗しました");
    } else {
        reason = QCoreApplication::translate("CommandLine", "Qt に「%1」という画面の種類がありません").arg(QString::fromLocal8Bit(chosen));
    }
    const QByteArray line = (noDisplay(display, reason) + QLatin1Char('\n')).toUtf8();
    std::fputs(line.constData(), stderr);
    std::fflush(nullptr);
    ::_exit(1);
}

// Runs `connect` with standard error caught: what was written there
// meanwhile (libxcb writes an X server's reason for refusing a client).
template <typename Connect>
QByteArray stderrOf(Connect&& connect)
{
    int pipeFds[2];
    const int saved = ::dup(STDERR_FILENO);
    if (saved < 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (saved >= 0)
            ::close(saved);
        connect();
        return {};
    }
    std::fflush(stderr);
    ::dup2(pipeFds[1], STDERR_FILENO);
    connect();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(pipeFds[1]);
    QByteArray said;
    char chunk[256];
    ssize_t n;
    while ((n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0)
        said.append(chunk, n);
    ::close(pipeFds[0]);
    return said;
}

} // namespace

WindowSystem windowSystemFor(const SessionFacts& session)
{
    const auto xRefusal = [&session]() -> QString {
        if (session.display.trimmed().isEmpty())
            return QCoreApplication::translate("CommandLine", "DISPLAY が設定されていません");
        return session.xRefusal(session.display);
    };
    const QByteArray chosen = platformName(session.chosenPlatform);
    if (!chosen.isEmpty()) {
        // The player's choice. X and Wayland are checked first: Qt would
        // abort on a display it cannot open, or wait for good on one that
        // does not answer.
        if (chosen == "xcb")
            if (const QString refusal = xRefusal(); !refusal.isEmpty())
                return {{}, noDisplay(session.display, refusal)};
        // (Of a list, Qt tries the next should the first fail.)
        if (chosen.startsWith("wayland") && !chosen.contains(';'))
            if (const QString refusal = session.waylandRefusal(); !refusal.isEmpty())
                return {{}, noDisplay(session.waylandDisplay, refusal)};
        return {};
    }
    const QString refusal = xRefusal();
    if (refusal.isEmpty())
        return {QByteArrayLiteral("xcb"), {}};
    const QString waylandRefusal = session.waylandRefusal();
    if (waylandRefusal.isEmpty())
        return {QByteArrayLiteral("wayland"), {}};
    // Without an X display, the Wayland one named is the one the player
    // meant.
    if (session.display.trimmed().isEmpty() && !session.waylandDisplay.isEmpty())
        return {{}, noDisplay(session.waylandDisplay, waylandRefusal)};
    return {{}, noDisplay(session.display, refusal)};
}

QString xServerRefusal(const QByteArray& display)
{
    int screen = 0;
    xcb_connection_t* c = nullptr;
    const QByteArray serverSaid = stderrOf([&] { c = xcb_connect(display.constData(), &screen); });
    int error = xcb_connection_has_error(c);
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
    case XCB_CONN_ERROR:
        // A server that answered with a reason refused this client: the
        // X authority's cookie (or the lack of one) did not pass.
        if (serverSaid.contains("Maximum number of clients"))
            return QCoreApplication::translate("CommandLine", "X サーバーの接続数が上限に達しています");
        if (!serverSaid.trimmed().isEmpty())
            return QCoreApplication::translate("CommandLine", "X サーバーが接続を許可しませんでした");
        return QCoreApplication::translate("CommandLine", "X サーバーへの接続に失敗しました");
    default: return QCoreApplication::translate("CommandLine", "X サーバーとのやり取りに失敗しました");
    }
}

QString waylandSocketRefusal(const QByteArray& socketPath, int limitMs)
{
    const QString silent = QCoreApplication::translate("CommandLine", "Wayland の合成サーバーが応答しません");
    const QString closed = QCoreApplication::translate("CommandLine", "Wayland の合成サーバーが接続を切りました");
    const QString none = QCoreApplication::translate("CommandLine", "Wayland の合成サーバーへの接続に失敗しました");
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (socketPath.isEmpty() || size_t(socketPath.size()) >= sizeof address.sun_path)
        return none;
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return none;
    QString refusal;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        refusal = errno == EAGAIN ? silent : none;   // a full backlog: nobody takes clients
    } else {
        // wl_display (object 1) .sync (request 0), its callback as object 2:
        // a compositor answers with the callback's done event.
        const std::uint32_t sync[] = {1, (12u << 16) | 0u, 2};
        if (::send(fd, sync, sizeof sync, MSG_NOSIGNAL) != ssize_t(sizeof sync)) {
            refusal = closed;
        } else {
            pollfd wait = {fd, POLLIN, 0};
            int ready;
            do
                ready = ::poll(&wait, 1, limitMs);
            while (ready < 0 && errno == EINTR);
            char answer[64];
            if (ready <= 0)
                refusal = silent;
            else if (::recv(fd, answer, sizeof answer, 0) <= 0)
                refusal = closed;
        }
    }
    ::close(fd);
    return refusal;
}

QString waylandRefusal()
{
    QString refusal;
    // A compositor that started the game hands it a connection ready made.
    if (!qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        refusal = waylandSocketRefusal(waylandSocket().path, kWaylandAnswerMs);
    if (refusal.isEmpty() && !qtSpeaksWayland())
        refusal = QCoreApplication::translate("CommandLine", "Qt の Wayland 用プラグインがありません");
    return refusal;
}

QString chooseWindowSystem(int argc, char** argv)
{
    const WaylandSocket wayland = waylandSocket();
    const bool waylandThere = wayland.named || (!wayland.path.isEmpty() && QFile::exists(QString::fromLocal8Bit(wayland.path)));
    SessionFacts session{qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), xServerRefusal, waylandRefusal,
                         waylandThere ? wayland.name : QByteArray()};
    for (int i = 1; i + 1 < argc; ++i) {
        const char* option = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
        if (std::strcmp(option, "-platform") == 0)
            session.chosenPlatform = argv[++i];
        else if (std::strcmp(option, "-display") == 0)
            session.display = argv[++i];
    }
    const WindowSystem chosen = windowSystemFor(session);
    if (!chosen.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", chosen.platform);
    if (chosen.failure.isEmpty()) {
        g_start.watching = true;
        g_start.display = session.display;
        g_start.platform = chosen.platform.isEmpty() ? session.chosenPlatform : chosen.platform;
        g_start.qtOwn = qInstallMessageHandler(onQtMessageWhileConnecting);
    }
    return chosen.failure;
}

void speakIfQtGivesUp(std::function<void()> installLanguage)
{
    g_start.language = std::move(installLanguage);
}

void qtConnected()
{
    releaseXServerProbe();
    if (!g_start.watching)
        return;
    g_start.watching = false;
    qInstallMessageHandler(g_start.qtOwn);
    for (const QtStart::Held& m : g_start.held) {
        const QMessageLogContext context(m.file.isEmpty() ? nullptr : m.file.constData(), m.line,
                                         m.function.isEmpty() ? nullptr : m.function.constData(),
                                         m.category.isEmpty() ? nullptr : m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
    g_start.held.clear();
}

} // namespace platform
