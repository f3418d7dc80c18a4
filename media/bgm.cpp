// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The tune: opened at start-up, silent for one length, then restarted by its
// own loop timer every length while ＢＧＭ is ticked.

#include "app/fom.h"

void FOM::BGM_OPEN()
{
    MMC.setFileName(st.appDir + QStringLiteral("o.wav"));
    MMC.command(QStringLiteral("open"));
    MMCTIM->setInterval(int(int32_t(MMC.length())));
}

void FOM::BGM_REPLAY()
{
    MMC.command(QStringLiteral("prev"));
    MMC.command(QStringLiteral("play"));
}

void FOM::BGM_CLOSE()
{
    MMC.command(QStringLiteral("close"));
}

void FOM::MMCTIM_Timer()
{
    if (mnu1[0].checked())
        BGM_REPLAY();
}
