// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The window system the game asks Qt for, in the sessions players have, and
// the one line it prints when there is no display to open.

#include "platform/window/window_system.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

using platform::SessionFacts;

TEST(WindowSystem, XWhereAnXServerTakesTheGameWaylandWithoutNothingWithNeither)
{
    struct Case {
        const char* session;
        QByteArray chosen;   // -platform or QT_QPA_PLATFORM
        QByteArray display;
        QString xRefusal;    // what the X server at `display` answers; empty: it takes the game
        QString waylandRefusal;   // what the Wayland display answers; empty: a compositor takes the game
        QByteArray asked;    // empty: Qt's own choice
        QString failure;
        bool xAsked;         // the X server was asked
        QByteArray waylandDisplay = {};   // the Wayland display the session names
    };
    const QString noServer = QStringLiteral("X サーバーへの接続に失敗しました");
    const QString silent = QStringLiteral("Wayland の合成サーバーが応答しません");
    const QString w = QString();   // a Wayland compositor takes the game
    const QString noWayland = QStringLiteral("Wayland の合成サーバーへの接続に失敗しました");
    const std::vector<Case> cases = {
        {"Wayland desktop with Xwayland", "", ":0", "", w, "xcb", "", true},
        {"plain X11 desktop", "", ":1", "", noWayland, "xcb", "", true},
        {"Wayland without an X server", "", "", "", w, "wayland", "", false},
        {"DISPLAY set but blank, Wayland", "", "  ", "", w, "wayland", "", false},
        {"a dead X server beside Wayland", "", ":99", noServer, w, "wayland", "", true},
        {"the player chose Wayland", "wayland", ":0", "", w, "", "", false},
        {"the player chose a list", "wayland;xcb", ":0", "", w, "", "", false},
        {"the player chose offscreen", "offscreen", "", "", noWayland, "", "", false},
        {"the player chose offscreen with options", "offscreen:fontengine=freetype", "", "", noWayland, "", "", false},
        {"QT_QPA_PLATFORM set but blank", " ", ":0", "", noWayland, "xcb", "", true},
        {"the player chose X that answers", "xcb", ":0", "", noWayland, "", "", true},
        {"the player chose X that does not answer", "xcb", ":99", noServer, noWayland, "",
         "hoshiwatari: ディスプレイ「:99」を開くことができません（X サーバーへの接続に失敗しました）。", true},
        {"the player chose X without a display", "xcb", "", "", noWayland, "",
         "hoshiwatari: ディスプレイを開くことができません（DISPLAY が設定されていません）。", false},
        {"no display at all", "", "", "", noWayland, "",
         "hoshiwatari: ディスプレイを開くことができません（DISPLAY が設定されていません）。", false},
        {"a blank DISPLAY", "", " ", "", noWayland, "",
         "hoshiwatari: ディスプレイを開くことができません（DISPLAY が設定されていません）。", false},
        {"a display that is no name", "", "garbage", QStringLiteral("名前の形が正しくありません"), noWayland, "",
         "hoshiwatari: ディスプレイ「garbage」を開くことができません（名前の形が正しくありません）。", true},
        {"a silent Wayland display and no X one", "", "", "", silent, "",
         "hoshiwatari: ディスプレイ「wayland-hw」を開くことができません（Wayland の合成サーバーが応答しません）。", false,
         "wayland-hw"},
        {"a silent Wayland display beside a dead X server", "", ":99", noServer, silent, "",
         "hoshiwatari: ディスプレイ「:99」を開くことができません（X サーバーへの接続に失敗しました）。", true, "wayland-hw"},
        {"the player chose a silent Wayland", "wayland", ":0", "", silent, "",
         "hoshiwatari: ディスプレイ「wayland-hw」を開くことができません（Wayland の合成サーバーが応答しません）。", false,
         "wayland-hw"},
        {"the player chose Wayland with no compositor", "wayland-egl", "", "", noWayland, "",
         "hoshiwatari: ディスプレイを開くことができません（Wayland の合成サーバーへの接続に失敗しました）。", false},
        {"the player chose a list beginning with a silent Wayland", "wayland;xcb", ":0", "", silent, "", "", false,
         "wayland-hw"},
        {"a display with no server", "", ":99", noServer, noWayland, "",
         "hoshiwatari: ディスプレイ「:99」を開くことができません（X サーバーへの接続に失敗しました）。", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session);
        std::vector<QByteArray> asked;
        const SessionFacts facts{c.chosen, c.display,
                                 [&](const QByteArray& display) {
                                     asked.push_back(display);
                                     return c.xRefusal;
                                 },
                                 [&] { return c.waylandRefusal; }, c.waylandDisplay};
        const platform::WindowSystem chosen = platform::windowSystemFor(facts);
        EXPECT_EQ(chosen.platform, c.asked);
        EXPECT_EQ(chosen.failure.toStdString(), c.failure.toStdString());
        EXPECT_EQ(asked, c.xAsked ? std::vector<QByteArray>{c.display} : std::vector<QByteArray>{})
            << "the X server is asked only when the answer decides, and about the display named";
    }
}

namespace {

// A display no X server listens on: neither its socket file nor its
// abstract socket is there.
QByteArray deadDisplay()
{
    QFile sockets(QStringLiteral("/proc/net/unix"));
    const QByteArray listening = sockets.open(QIODevice::ReadOnly) ? sockets.readAll() : QByteArray();
    for (int n = 4242;; ++n) {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(n);
        if (!QFile::exists(QString::fromLatin1(socket)) && !listening.contains("@" + socket + "\n"))
            return ":" + QByteArray::number(n);
    }
}

} // namespace

// The real probe, on a name that is none and on a display without a
// server: each says why.
TEST(WindowSystem, XServerRefusalNamesTheReason)
{
    EXPECT_EQ(platform::xServerRefusal("garbage").toStdString(), "名前の形が正しくありません");
    const QByteArray dead = deadDisplay();
    EXPECT_EQ(platform::xServerRefusal(dead).toStdString(), "X サーバーへの接続に失敗しました") << dead.constData();
}
