// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The real sound control: reads the tune's length from its header at
// "open"; decodes it into memory and plays it through the sound layer
// (sound_output.h) on a sound thread of its own.

#include "platform/sound/sound_control.h"
// The thread the commands run on, and the wait for it.
#include "platform/sound/sound_thread.h"

#include <memory>

namespace platform {

class TunePlayer final : public SoundControl {
public:
    // soundModule: the sound layer's file (moduleBeside() for the game's).
    explicit TunePlayer(const QString& soundModule);
    ~TunePlayer() override;
    void setFileName(const QString& path) override;
    void command(const QString& word) override;
    int32_t length() const override;

    // Decodes the open tune and loads the sound layer now, on the sound
    // thread, rather than at the first "play". The game calls it once its
    // first picture is on the screen; it never waits.
    void prepare();

    // The sound layer as it ships, beside the program.
    static QString moduleBeside(const QString& programDir);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
