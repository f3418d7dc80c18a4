// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The sound tests never reach a sound server: the player must stay silent
// and harmless without one, and the tests must not make noise on a
// developer's speakers.

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/hoshiwatari-sound-test");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
