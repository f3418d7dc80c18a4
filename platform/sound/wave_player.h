#pragma once
// The real sound control: decodes the whole wave file into memory with
// libsndfile at "open" and feeds it to the sound device through a QAudioSink.

#include "platform/sound_control.h"

#include <memory>

namespace platform {

class WavePlayer final : public SoundControl {
public:
    WavePlayer();
    ~WavePlayer() override;
    void setFileName(const QString& path) override;
    void command(const QString& word) override;
    int32_t length() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
