// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The sound layer: what decodes the tune (libsndfile) and plays it, and the
// sound cues, at the sound server (libpulse). It is a module of its own beside the program
// ("hoshiwatari-sound.so"), loaded on the sound thread once the title is on
// the screen: linking these and the sound server's libraries into the
// program would make every start wait for them.

#include "platform/sound/cue_device.h"
#include "platform/sound/tune_data.h"

#include <QString>

#include <memory>

namespace platform::sound {

// Lives on the sound thread, and is only ever used there. None of its
// commands waits for the sound server.
class Output {
public:
    virtual ~Output() = default;
    // The tune to play from now on (null: none); playback stops.
    virtual void load(std::shared_ptr<const Pcm> pcm) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void prev() = 0;
    virtual void close() = 0;
    // While the sound cues sound the tune steps back, quieter by a fixed
    // step, so that they stand out above it; false: as loud as before. Kept
    // across "play", "stop" and a new tune.
    virtual void stepBack(bool back) = 0;
};

// What the module offers: the decoder (libsndfile) and the output.
class SoundLayer {
public:
    virtual ~SoundLayer() = default;
    // openTune() and decodeFile() of tune_data.h; any thread.
    virtual OpenedTune open(const QString& path) = 0;
    virtual Pcm decode(const QString& path) = 0;
    // A new output for the tune, to be used on the calling thread only.
    virtual std::unique_ptr<Output> makeTune() = 0;
    // A new stream for the sound cues, connected at once; to be used on the
    // calling thread only. Both stand on one connection to the server.
    virtual std::unique_ptr<CueDevice> makeCues() = 0;
};

// The function the module exports under kSoundLayerSymbol: the module's one
// layer, which lives as long as the process.
using GetSoundLayer = SoundLayer* (*)();
inline constexpr char kSoundLayerSymbol[] = "hoshiwatari_sound_layer";

} // namespace platform::sound
