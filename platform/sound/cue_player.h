// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The real sound cues: each call is posted to the sound thread, where the
// sound layer's cue stream plays it. Nothing is made before the first call:
// the thread, the layer and the stream come with it.

#include "platform/sound/cue_device.h"

#include <QString>

#include <memory>

namespace platform {

class CuePlayer final : public CueDevice {
public:
    // soundModule: the sound layer's file (TunePlayer::moduleBeside() for
    // the game's).
    explicit CuePlayer(const QString& soundModule);
    ~CuePlayer() override;
    void setTone(double hz) override;
    void setWarning(double perSecond, double hz) override;
    void play(CueSound sound) override;
    void setVolume(double level) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
