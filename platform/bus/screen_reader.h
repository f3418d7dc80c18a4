// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Whether a screen reader runs: the accessibility bus's ScreenReaderEnabled
// (org.a11y.Status of org.a11y.Bus on the session bus), asked once and then
// followed through its changes. Every call to the bus is asynchronous: a
// bus that is slow, absent or never answers holds nothing up, and simply
// leaves the answer at "none runs".

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>
#include <thread>

namespace platform {

// Whether the bus at `address` begins the handshake every connection
// starts with, within `limitMs`. Qt's connection to a bus waits for that
// answer without a limit: a bus that has stopped would hold the game for
// good. An address that is no unix socket cannot be asked here: true.
bool busAnswers(const QByteArray& address, int limitMs);

class ScreenReaderWatch final : public QObject {
    Q_OBJECT
public:
    // The session bus of DBUS_SESSION_BUS_ADDRESS, asked first on a thread
    // of its own whether it answers at all; followed only if it does. No
    // session bus: no screen reader is known.
    static std::unique_ptr<ScreenReaderWatch> onSessionBus(std::function<void(bool)> onAnswer);

    // `onAnswer` is told the state when `bus` (the session bus) first
    // answers and at every change announced on it, on the event thread.
    ScreenReaderWatch(QDBusConnection bus, std::function<void(bool)> onAnswer, QObject* parent = nullptr);
    ~ScreenReaderWatch() override;

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    explicit ScreenReaderWatch(std::function<void(bool)> onAnswer);
    void follow(QDBusConnection bus);
    void ask();
    QDBusConnection bus_{QString()};
    std::function<void(bool)> onAnswer_;
    std::thread asking_;   // whether the session bus answers at all
};

} // namespace platform
