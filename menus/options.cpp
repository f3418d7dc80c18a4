// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The three option switches. The check mark is the switch: it is turned
// over first, then read anew.

#include "app/fom.h"

void FOM::mnu1_Click(int16_t index)
{
    if (index < 0 || index > 2)
        return;
    platform::MenuItem& item = mnu1[index];
    item.setChecked(!item.checked());
    if (index == 0) {
        if (item.checked()) {
            BGM_REPLAY();
            MMCTIM->setEnabled(true);
        } else {
            MMC.command(QStringLiteral("stop"));
            MMCTIM->setEnabled(false);
        }
    } else if (index == 2 && st.scene == QString()) {
        // During a flight: the stars first, then their timer, either way.
        showStars(item.checked());
        SHPTIM->setEnabled(item.checked());
    }
}
