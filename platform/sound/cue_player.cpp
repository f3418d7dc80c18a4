// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The cue player: the game's thread posts, the sound thread plays. A missing
// or broken sound layer leaves the cues silent, as it does the tune.

#include "platform/sound/cue_player.h"
#include "platform/sound/module_loader.h"
#include "platform/sound/sound_thread.h"

#include <QObject>
#include <QThread>

#include <memory>
#include <utility>

namespace platform {

namespace {

// Lives on the sound thread: loads the sound layer and makes the cue stream
// at the first call it carries out.
class CueHost final : public QObject {
public:
    explicit CueHost(QString modulePath) : modulePath_(std::move(modulePath)) {}

    CueDevice* cues()
    {
        if (!tried_) {
            tried_ = true;
            if (sound::SoundLayer* layer = sound::soundLayer(modulePath_))
                cues_ = layer->makeCues();
        }
        return cues_.get();
    }

private:
    const QString modulePath_;
    bool tried_ = false;
    std::unique_ptr<CueDevice> cues_;
};

} // namespace

struct CuePlayer::Impl {
    QString modulePath;
    CueHost* host = nullptr; // on the sound thread, from the first call on

    template <typename F>
    void post(F f)
    {
        if (!host) {
            QThread* thread = sound::sharedSoundThread();
            if (!thread)
                return;
            host = new CueHost(modulePath);
            host->moveToThread(thread);
        }
        QMetaObject::invokeMethod(
            host, [h = host, f = std::move(f)] {
                if (CueDevice* cues = h->cues())
                    f(*cues);
            },
            Qt::QueuedConnection);
    }
};

CuePlayer::CuePlayer(const QString& soundModule)
    : d(std::make_unique<Impl>())
{
    d->modulePath = soundModule;
}

CuePlayer::~CuePlayer()
{
    // The stream is closed on its own thread; if that thread has already
    // ended with the application, there is nothing left to close.
    if (d->host)
        d->host->deleteLater();
}

void CuePlayer::setTone(double hz)
{
    d->post([hz](CueDevice& c) { c.setTone(hz); });
}

void CuePlayer::setWarning(double perSecond, double hz)
{
    d->post([perSecond, hz](CueDevice& c) { c.setWarning(perSecond, hz); });
}

void CuePlayer::play(CueSound sound)
{
    d->post([sound](CueDevice& c) { c.play(sound); });
}

void CuePlayer::setVolume(double level)
{
    d->post([level](CueDevice& c) { c.setVolume(level); });
}

} // namespace platform
