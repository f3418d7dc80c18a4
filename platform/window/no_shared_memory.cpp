// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/window/no_shared_memory.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

void sendPixelsOverTheConnection()
{
    // A variable already in the environment keeps its value, even an empty one; otherwise child
    // processes inherit this "1".
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace platform
