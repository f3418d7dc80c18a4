// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The window destroyed by another X client: the notice for the game's own
// window ends the game, and no other X event does, nor the notice for
// another window (one Qt destroyed itself, a box's).

#include "platform/window/game_window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <vector>

TEST(WindowGone, OnlyTheGameWindowsDestructionEndsTheGame)
{
    platform::GameWindow window;
    window.show();
    const auto own = xcb_window_t(window.internalWinId());
    ASSERT_NE(own, 0u);
    int ended = 0;
    window.onDestroyed = [&ended] { ++ended; };
    struct Case {
        const char* what;
        const char* eventType;
        uint8_t response;
        xcb_window_t window;
        int ends;
    };
    const std::vector<Case> cases = {
        {"its window destroyed", "xcb_generic_event_t", XCB_DESTROY_NOTIFY, own, 1},
        {"sent by a client", "xcb_generic_event_t", XCB_DESTROY_NOTIFY | 0x80, own, 1},
        {"another window destroyed", "xcb_generic_event_t", XCB_DESTROY_NOTIFY, own + 1, 0},
        {"its window unmapped", "xcb_generic_event_t", XCB_UNMAP_NOTIFY, own, 0},
        {"not an X event", "windows_generic_MSG", XCB_DESTROY_NOTIFY, own, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ended = 0;
        // Destroy and unmap notices share their layout: the window is in
        // the same place.
        xcb_destroy_notify_event_t ev{};
        ev.response_type = c.response;
        ev.event = ev.window = c.window;
        qintptr result = 0;
        QAbstractEventDispatcher::instance()->filterNativeEvent(c.eventType, &ev, &result);
        EXPECT_EQ(ended, c.ends);
    }
}
