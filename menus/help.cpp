// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The how-to-play and version boxes.

#include "app/fom.h"

#include "menus/help_texts.h"

void FOM::playmnu1_Click(int16_t index)
{
    if (index == 0)
        sv_.dialogs.message(help_text::howToPlay(), appTitle());
    else if (index == 1)
        sv_.dialogs.message(help_text::version(), appTitle());
}
