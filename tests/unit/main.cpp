// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Widgets need an application object; the tests run on the offscreen platform.

#include "fixed_language.h"
#include "platform/accessibility/accessibility.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing_support::fixTheLanguage();
    QApplication app(argc, argv);
    // What a screen reader finds of the window, as the game installs it.
    platform::installAccessibility();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
