// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "assets/shipped_art.h"

namespace art {

QImage shippedWingPicture(int frame)
{
    return QImage(QStringLiteral(":/art/wing%1.png").arg(frame == 0 ? 0 : 1))
        .convertToFormat(QImage::Format_Mono);
}

QIcon shippedWindowIcon()
{
    // The title bar and the task switcher: the desktop's menus take the
    // larger sizes from the icon theme. Every size here is decoded when the
    // window is shown.
    QIcon icon;
    for (int size : {32, 64})
        icon.addFile(QStringLiteral(":/art/%1/hoshiwatari.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace art
