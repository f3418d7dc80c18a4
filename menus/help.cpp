// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The how-to-play and version boxes.

#include "app/fom.h"

#include "app/spoken_words.h"
#include "menus/help_texts.h"

// Opens one of two boxes under the program's title, each with a separate wording from
// spoken_words; an index other than 0 or 1 opens nothing.
void FOM::playmnu1_Click(int16_t index)
{
    if (index == 0)
        sv_.dialogs.message(help_text::howToPlay(), appTitle(), {.text = spoken_words::howToPlay(), .ok = spoken_words::okButton()});
    else if (index == 1)
        sv_.dialogs.message(help_text::version(), appTitle(), {.text = spoken_words::version(), .ok = spoken_words::okButton()});
}
