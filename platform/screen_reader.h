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

namespace platform {

class ScreenReaderWatch final : public QObject {
    Q_OBJECT
public:
    // `onAnswer` is told the state when `bus` (the session bus) first
    // answers and at every change announced on it, on the event thread.
    ScreenReaderWatch(QDBusConnection bus, std::function<void(bool)> onAnswer, QObject* parent = nullptr);

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void ask();
    QDBusConnection bus_;
    std::function<void(bool)> onAnswer_;
};

} // namespace platform
