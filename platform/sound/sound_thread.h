// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The one sound thread shared by every player: everything that talks to
// the sound server runs there, so the game's event thread never waits for
// the server, which may be slow, absent, or gone.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

#include <utility>

namespace platform::sound {

// The sound thread, started at the first call and stopped (for at most two
// seconds) when the application ends; null without an application.
QThread* sharedSoundThread();

// Waits until the shared sound thread has carried out every command posted
// to it so far, for at most timeoutMs. True when it has, or when no sound
// thread was ever started.
bool waitForSoundThread(int timeoutMs);

// What a player keeps of its side on the sound thread: an object of type
// Host (a QObject made from the sound layer's file), made there at the
// first start() and let go of there with the player.
template <typename Host>
class OnSoundThread {
public:
    explicit OnSoundThread(QString soundModule) : soundModule_(std::move(soundModule)) {}
    ~OnSoundThread()
    {
        // Let go of on its own thread; if that thread has already ended
        // with the application, there is nothing left to let go of.
        if (host_)
            host_->deleteLater();
    }
    OnSoundThread(const OnSoundThread&) = delete;
    OnSoundThread& operator=(const OnSoundThread&) = delete;

    // Makes the host if it is not there yet; false without a sound thread
    // (no application).
    bool start()
    {
        if (host_)
            return true;
        QThread* thread = sharedSoundThread();
        if (!thread)
            return false;
        host_ = new Host(soundModule_);
        host_->moveToThread(thread);
        return true;
    }
    bool started() const { return host_ != nullptr; }

    // Runs f(host) on the sound thread, after everything posted before it;
    // nothing before start().
    template <typename F>
    void post(F f)
    {
        if (host_)
            QMetaObject::invokeMethod(host_, [h = host_, f = std::move(f)] { f(*h); }, Qt::QueuedConnection);
    }

private:
    const QString soundModule_;
    Host* host_ = nullptr;
};

} // namespace platform::sound
