#pragma once
// The sound layer: what plays the decoded tune through Qt Multimedia. It is
// a module of its own beside the program ("hoshiwatari-sound.so"), loaded on
// the sound thread once the title is on the screen: linking Qt Multimedia
// and the sound server's libraries into the program would make every start
// wait for them.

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
};

// The function the module exports under kMakeOutputSymbol.
using MakeOutput = Output* (*)();
inline constexpr char kMakeOutputSymbol[] = "hoshiwatari_make_sound_output";

// Loads the module at `path` and makes its output; null (and one warning)
// when the module is missing or broken: the game then plays silently.
std::unique_ptr<Output> loadOutput(const QString& path);

} // namespace platform::sound
