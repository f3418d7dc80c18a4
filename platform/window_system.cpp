// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/window_system.h"

#include <QtGlobal>

#include <cstring>

namespace platform {

QByteArray qtPlatformFor(const SessionFacts& session)
{
    if (!session.chosenPlatform.trimmed().isEmpty() || session.platformOption)
        return {};
    if (session.display.trimmed().isEmpty())
        return {};   // no X server: Qt goes native, on Wayland where that is all there is
    return QByteArrayLiteral("xcb");
}

void chooseWindowSystem(int argc, char** argv)
{
    SessionFacts session{qgetenv("QT_QPA_PLATFORM"), false, qgetenv("DISPLAY")};
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            session.platformOption = true;
    const QByteArray platform = qtPlatformFor(session);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace platform
