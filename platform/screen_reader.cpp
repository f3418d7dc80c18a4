// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/screen_reader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace platform {

namespace {
const QString kBusService = QStringLiteral("org.a11y.Bus");
const QString kBusPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kScreenReader = QStringLiteral("ScreenReaderEnabled");
} // namespace

ScreenReaderWatch::ScreenReaderWatch(QDBusConnection bus, std::function<void(bool)> onAnswer, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), onAnswer_(std::move(onAnswer))
{
    if (!bus_.isConnected())
        return;
    // From any sender on the bus's path: naming the service would make Qt
    // look up its owner and wait for the answer.
    bus_.connect(QString(), kBusPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    ask();
}

void ScreenReaderWatch::ask()
{
    QDBusMessage get = QDBusMessage::createMethodCall(kBusService, kBusPath, kProperties, QStringLiteral("Get"));
    get << kStatus << kScreenReader;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QDBusVariant> reply = *w;
        w->deleteLater();
        if (!reply.isError() && onAnswer_)
            onAnswer_(reply.value().variant().toBool());
    });
}

void ScreenReaderWatch::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated)
{
    if (interface != kStatus)
        return;
    if (changed.contains(kScreenReader)) {
        if (onAnswer_)
            onAnswer_(changed.value(kScreenReader).toBool());
    } else if (invalidated.contains(kScreenReader)) {
        ask();
    }
}

} // namespace platform
