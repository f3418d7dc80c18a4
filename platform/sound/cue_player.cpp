// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The cue player: the game's thread posts, the sound thread plays. A missing
// or broken sound layer leaves the cues silent, as it does the tune. While
// the cues sound the tune steps back, so that they are heard over it.

#include "platform/sound/cue_player.h"
#include "platform/sound/module_loader.h"
#include "platform/sound/sound_thread.h"
#include "platform/sound/tune_step_back.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

namespace platform {

namespace {

// The tune comes back this long after the tone and the warning have
// stopped, or after the last short sound that came after them began: the
// longest (the goal's, 1.2 s) is heard to its end with the tune still back.
constexpr int kComeBackMs = 1500;

// Lives on the sound thread: loads the sound layer and makes the cue stream
// at the first call it carries out.
class CueHost final : public QObject {
public:
    explicit CueHost(QString modulePath) : modulePath_(std::move(modulePath)) {}
    ~CueHost() override { sound::tune_step_back::cuesSound(false); }

    CueDevice* cues()
    {
        if (!tried_) {
            tried_ = true;
            if (sound::SoundLayer* layer = sound::soundLayer(modulePath_))
                cues_ = layer->makeCues();
        }
        return cues_.get();
    }

    // The tone or the warning sounds (the tune steps back at once), or
    // neither does (it comes back once the last sound is over).
    void sounding(bool on)
    {
        ++changes_;
        if (on) {
            sound::tune_step_back::cuesSound(true);
            return;
        }
        QTimer::singleShot(kComeBackMs, this, [this, seen = changes_] {
            if (seen == changes_)
                sound::tune_step_back::cuesSound(false);
        });
    }

private:
    const QString modulePath_;
    bool tried_ = false;
    std::unique_ptr<CueDevice> cues_;
    int changes_ = 0; // a come-back waited for is dropped by a later change
};

} // namespace

struct CuePlayer::Impl {
    explicit Impl(const QString& soundModule) : host(soundModule) {}

    sound::OnSoundThread<CueHost> host; // from the first call on
    // What sounds on, as the game has told it.
    bool tone = false;
    bool warning = false;

    // Carries out a call on the sound thread, and after it tells whether
    // the tune is to step back for the cues (`sounding`, unless empty): one
    // wakeup of that thread a call.
    template <typename F>
    void post(F f, std::optional<bool> sounding)
    {
        if (host.start())
            host.post([f = std::move(f), sounding](CueHost& h) {
                if (CueDevice* cues = h.cues()) {
                    f(*cues);
                    if (sounding)
                        h.sounding(*sounding);
                }
            });
    }
    bool sounding() const { return tone || warning; }
};

CuePlayer::CuePlayer(const QString& soundModule)
    : d(std::make_unique<Impl>(soundModule))
{
}

CuePlayer::~CuePlayer() = default;

void CuePlayer::setTone(double hz)
{
    d->tone = hz > 0;
    d->post([hz](CueDevice& c) { c.setTone(hz); }, d->sounding());
}

void CuePlayer::setWarning(double perSecond, double hz)
{
    d->warning = perSecond > 0 && hz > 0;
    d->post([perSecond, hz](CueDevice& c) { c.setWarning(perSecond, hz); }, d->sounding());
}

void CuePlayer::play(CueSound sound)
{
    d->post([sound](CueDevice& c) { c.play(sound); }, d->sounding());
}

void CuePlayer::setVolume(double level)
{
    d->post([level](CueDevice& c) { c.setVolume(level); }, std::nullopt);
}

} // namespace platform
