// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The tune player. "open" reads the tune's length from the file's header,
// so it is known when it returns (a file that is not plain wave asks the
// sound layer's decoder, loading it there and then). The samples are decoded, and the sound
// layer is loaded, on one sound thread shared by all players, once the game
// asks for them (prepare(), after the first paint) or at the first "play".
// Everything that talks to the sound server happens on that thread too: the
// game's event thread only posts the commands there and never waits for the
// server, which may be slow, absent, or gone.

#include "platform/sound/tune_player.h"
#include "platform/sound/module_loader.h"
#include "platform/sound/sound_output.h"
#include "platform/sound/sound_thread.h"
#include "platform/sound/tune_step_back.h"
#include "platform/sound/wave_header.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace platform::sound {

namespace {

// Lives on the sound thread: loads the sound layer the first time it is
// needed, and hands the layer's output the tune of the latest "open",
// decoded there.
class TuneHost final : public QObject {
public:
    explicit TuneHost(QString modulePath) : modulePath_(std::move(modulePath)) {}
    ~TuneHost() override
    {
        if (output_)
            tune_step_back::unfollow(output_.get());
    }

    // The tune of an "open": its samples if "open" had to decode them
    // already, else its file.
    void open(std::shared_ptr<const Pcm> pcm, const QString& file)
    {
        tune_ = std::move(pcm);
        fileToDecode_ = tune_ ? std::nullopt : std::optional(file);
        if (output_)
            handOver();
    }

    void close()
    {
        tune_.reset();
        fileToDecode_.reset();
        if (output_)
            output_->close();
    }

    void prepare()
    {
        if (triedLoading_)
            return;
        triedLoading_ = true;
        layer_ = soundLayer(modulePath_);
        if (layer_)
            output_ = layer_->makeTune();
        if (!output_)
            return;
        // While the cues sound, the tune steps back.
        tune_step_back::follow(output_.get());
        handOver();
    }

    // The output, ready for the player's commands; null without a layer.
    Output* output()
    {
        prepare();
        return output_.get();
    }

private:
    void handOver()
    {
        if (fileToDecode_) {
            auto pcm = std::make_shared<Pcm>(layer_->decode(*fileToDecode_));
            tune_ = pcm->frames() > 0 ? std::move(pcm) : nullptr;
            fileToDecode_.reset();
        }
        output_->load(tune_);
    }

    const QString modulePath_;
    bool triedLoading_ = false;
    SoundLayer* layer_ = nullptr;
    std::unique_ptr<Output> output_;
    std::shared_ptr<const Pcm> tune_;
    std::optional<QString> fileToDecode_;
};

} // namespace
} // namespace platform::sound

// ------------------------------------------------------------- the control

namespace platform {

using sound::TuneHost;

struct TunePlayer::Impl {
    explicit Impl(const QString& soundModule) : modulePath(soundModule), host(soundModule) {}

    const QString modulePath;
    QString fileName;
    bool open = false;
    int32_t lengthMs = 0;
    // Samples "open" had to decode itself, until a host takes them.
    std::shared_ptr<const sound::Pcm> openedPcm;
    sound::OnSoundThread<TuneHost> host; // made by prepare() or the first "play"

    template <typename F>
    void post(F f)
    {
        host.post(std::move(f));
    }

    // The samples "open" decoded wait here for a host, so they are not
    // decoded twice.
    void postOpen()
    {
        if (host.started())
            post([p = std::exchange(openedPcm, nullptr), f = fileName](TuneHost& h) { h.open(p, f); });
    }

    bool ensureHost()
    {
        if (host.started())
            return true;
        if (!host.start())
            return false;
        if (open)
            postOpen();
        return true;
    }

    void openTune()
    {
        sound::OpenedTune tune;
        if (const auto header = sound::readWaveHeader(fileName)) {
            // Too many channels: no sound, as the decoder would find.
            if (header->channels <= sound::kMaxChannels) {
                tune.frames = std::min(header->frames, sound::maxFramesOf(header->channels, header->sampleRate));
                tune.lengthMs = sound::lengthMsOf(tune.frames, header->sampleRate);
            }
        } else if (sound::SoundLayer* layer = sound::soundLayer(modulePath)) {
            // Not a plain wave file: only the decoder can tell its length.
            tune = layer->open(fileName);
        }
        open = tune.frames > 0;
        lengthMs = tune.lengthMs;
        openedPcm = std::move(tune.pcm);
        if (open)
            postOpen();
        else
            post([](TuneHost& h) { h.close(); });
    }

    void close()
    {
        open = false;
        lengthMs = 0;
        openedPcm.reset();
        post([](TuneHost& h) { h.close(); });
    }

    // "play", "stop" or "prev" for the sound layer's output, on the sound
    // thread.
    void send(void (sound::Output::*command)())
    {
        post([command](TuneHost& h) {
            if (sound::Output* out = h.output())
                (out->*command)();
        });
    }
};

TunePlayer::TunePlayer(const QString& soundModule)
    : d(std::make_unique<Impl>(soundModule))
{
}

TunePlayer::~TunePlayer() = default;

QString TunePlayer::moduleBeside(const QString& programDir)
{
    return programDir + QStringLiteral("/hoshiwatari-sound.so");
}

void TunePlayer::prepare()
{
    if (d->ensureHost())
        d->post([](TuneHost& h) { h.prepare(); });
}

void TunePlayer::setFileName(const QString& path)
{
    d->fileName = path;
}

void TunePlayer::command(const QString& word)
{
    if (word == QLatin1String("open")) {
        d->openTune();
    } else if (word == QLatin1String("close")) {
        d->close();
    } else if (!d->open) {
        return; // nothing open: stay silent
    } else if (word == QLatin1String("play")) {
        if (d->ensureHost())
            d->send(&sound::Output::play);
    } else if (word == QLatin1String("stop")) {
        d->send(&sound::Output::stop);
    } else if (word == QLatin1String("prev")) {
        d->send(&sound::Output::prev);
    }
}

int32_t TunePlayer::length() const
{
    return d->lengthMs;
}

} // namespace platform
