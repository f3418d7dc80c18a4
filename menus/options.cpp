// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The three option switches. The check mark is the switch: it is turned
// over first, then read anew. Beside them the sound cues' switch and
// loudness, whose marks show what the cue switch holds (app/cue_switch.h).

#include "app/cue_switch.h"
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

void FOM::setCueSwitch(CueSwitch* cueSwitch)
{
    if (cueSwitch_)
        cueSwitch_->changed = nullptr;
    cueSwitch_ = cueSwitch;
    if (cueSwitch_)
        cueSwitch_->changed = [this] { showCueSwitch(); };
    showCueSwitch();
}

void FOM::mnuCues_Click()
{
    if (cueSwitch_)
        cueSwitch_->turn();
}

void FOM::mnuCueVolume_Click(int16_t index)
{
    if (index < 0 || index >= kCueVolumeSteps)
        return;
    if (cueSwitch_)
        cueSwitch_->setVolume(CueVolume(index));
    else
        showCueSwitch();   // the mark Qt moved goes back
}

void FOM::showCueSwitch()
{
    mnuCues.setChecked(cueSwitch_ && cueSwitch_->wanted());
    const CueVolume volume = cueSwitch_ ? cueSwitch_->volume() : CueSettings().volume;
    for (int i = 0; i < kCueVolumeSteps; ++i)
        mnuCueVolume[i].setChecked(CueVolume(i) == volume);
}
