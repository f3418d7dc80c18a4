// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The sound layer's entry, built as the module "hoshiwatari-sound.so": the
// decoder (tune_data.cpp), the tune's output at the sound server
// (tune_output.cpp) and the sound cues' stream (cue_output.cpp), both on
// one connection to the server (server_connection.cpp).

#include "platform/sound/cue_output.h"
#include "platform/sound/tune_output.h"
#include "platform/sound/sound_output.h"

#include <memory>

namespace {

class Layer final : public platform::sound::SoundLayer {
public:
    platform::sound::OpenedTune open(const QString& path) override { return platform::sound::openTune(path); }
    platform::sound::Pcm decode(const QString& path) override { return platform::sound::decodeFile(path); }
    std::unique_ptr<platform::sound::Output> makeTune() override { return platform::sound::makeTuneOutput(); }
    std::unique_ptr<platform::CueDevice> makeCues() override { return platform::sound::makeCueOutput(); }
};

} // namespace

// The module's one entry point, looked up by name.
extern "C" Q_DECL_EXPORT platform::sound::SoundLayer* hoshiwatari_sound_layer()
{
    static Layer layer;
    return &layer;
}
