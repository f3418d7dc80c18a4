// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The window system the game asks Qt for, in the sessions players have.

#include "platform/window_system.h"

#include <gtest/gtest.h>

using platform::SessionFacts;

TEST(WindowSystem, XWhereAnXServerIsAtHandUnlessThePlayerChoseOtherwise)
{
    struct Case {
        const char* session;
        SessionFacts facts;
        QByteArray asked;   // empty: Qt's own choice
    };
    const std::vector<Case> cases = {
        {"Wayland desktop with Xwayland", {"", false, ":0"}, "xcb"},
        {"plain X11 desktop", {"", false, ":1"}, "xcb"},
        {"Wayland without an X server", {"", false, ""}, ""},
        {"DISPLAY set but blank", {"", false, "  "}, ""},
        {"the player chose Wayland", {"wayland", false, ":0"}, ""},
        {"the player chose a list", {"wayland;xcb", false, ":0"}, ""},
        {"the player chose offscreen", {"offscreen", false, ""}, ""},
        {"the player gave -platform", {"", true, ":0"}, ""},
        {"QT_QPA_PLATFORM set but blank", {" ", false, ":0"}, "xcb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::qtPlatformFor(c.facts), c.asked) << c.session;
}
