// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The shared sound thread: its start, its stop with the application, and
// the wait for what has been posted to it.

#include "platform/sound/sound_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>

#include <memory>
#include <utility>

namespace platform::sound {

namespace {

// How long the application's exit waits for the sound thread to finish.
constexpr int kThreadStopMs = 2000;

QMutex soundThreadLock;
QThread* soundThread = nullptr;

void stopSoundThread()
{
    QThread* thread = nullptr;
    {
        QMutexLocker lock(&soundThreadLock);
        thread = std::exchange(soundThread, nullptr);
    }
    if (!thread)
        return;
    thread->quit();
    // A thread stuck inside the sound server is left behind rather than
    // holding up the exit.
    if (thread->wait(QDeadlineTimer(kThreadStopMs)))
        delete thread;
}

} // namespace

QThread* sharedSoundThread()
{
    QMutexLocker lock(&soundThreadLock);
    if (soundThread)
        return soundThread;
    if (!QCoreApplication::instance())
        return nullptr;
    soundThread = new QThread;
    soundThread->setObjectName(QStringLiteral("sound"));
    soundThread->start();
    qAddPostRoutine(stopSoundThread);
    return soundThread;
}

bool waitForSoundThread(int timeoutMs)
{
    QThread* thread = nullptr;
    {
        QMutexLocker lock(&soundThreadLock);
        thread = soundThread;
    }
    if (!thread)
        return true;
    auto done = std::make_shared<QSemaphore>();
    auto* marker = new QObject;
    marker->moveToThread(thread);
    QMetaObject::invokeMethod(
        marker, [marker, done] {
            done->release();
            marker->deleteLater();
        },
        Qt::QueuedConnection);
    return done->tryAcquire(1, timeoutMs);
}

} // namespace platform::sound
