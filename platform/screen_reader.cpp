// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/screen_reader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {
const QString kBusService = QStringLiteral("org.a11y.Bus");
const QString kBusPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kScreenReader = QStringLiteral("ScreenReaderEnabled");
constexpr int kBusAnswerMs = 1000;

// The socket of the first unix address in `addresses` ("unix:path=…" or
// "unix:abstract=…", %-escapes undone; an abstract name starts with a zero
// byte); empty when there is none.
std::string unixSocket(const QByteArray& addresses)
{
    for (const QByteArray& one : addresses.split(';')) {
        if (!one.startsWith("unix:"))
            continue;
        for (const QByteArray& pair : one.mid(5).split(',')) {
            const bool abstract = pair.startsWith("abstract=");
            if (!abstract && !pair.startsWith("path="))
                continue;
            const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(pair.indexOf('=') + 1));
            // Appended rather than `prefix + name`: GCC 12 at -O3 takes that
            // for an overlapping copy (a false -Wrestrict).
            std::string socket = abstract ? std::string(1, '\0') : std::string();
            return socket.append(value.toStdString());
        }
    }
    return {};
}

} // namespace

bool busAnswers(const QByteArray& address, int limitMs)
{
    const std::string name = unixSocket(address);
    if (name.empty())
        return !address.trimmed().isEmpty();
    sockaddr_un where = {};
    where.sun_family = AF_UNIX;
    if (name.size() >= sizeof where.sun_path)
        return true;
    std::memcpy(where.sun_path, name.data(), name.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + (name[0] ? 1 : 0));
    // Without waiting: a bus whose queue of new connections is full refuses.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), length) == 0) {
        // The zero byte, then the credentials the kernel vouches for; any
        // line back, accepted or not, is a bus that answers.
        std::string hello(1, '\0');
        hello += "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex().toStdString() + "\r\n";
        if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == ssize_t(hello.size())) {
            pollfd wait = {fd, POLLIN, 0};
            int ready;
            do
                ready = ::poll(&wait, 1, limitMs);
            while (ready < 0 && errno == EINTR);
            char line[64];
            answered = ready > 0 && ::recv(fd, line, sizeof line, 0) > 0;
        }
    }
    ::close(fd);
    return answered;
}

std::unique_ptr<ScreenReaderWatch> ScreenReaderWatch::onSessionBus(std::function<void(bool)> onAnswer)
{
    auto watch = std::unique_ptr<ScreenReaderWatch>(new ScreenReaderWatch(std::move(onAnswer)));
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return watch;
    // The question ends within its limit, whatever the bus does; its answer
    // is taken on the event thread, if the watch is still there.
    ScreenReaderWatch* to = watch.get();
    watch->asking_ = std::thread([to, address] {
        if (busAnswers(address, kBusAnswerMs))
            QMetaObject::invokeMethod(to, [to] { to->follow(QDBusConnection::sessionBus()); }, Qt::QueuedConnection);
    });
    return watch;
}

ScreenReaderWatch::ScreenReaderWatch(std::function<void(bool)> onAnswer) : onAnswer_(std::move(onAnswer)) {}

ScreenReaderWatch::~ScreenReaderWatch()
{
    if (asking_.joinable())
        asking_.join();
}

ScreenReaderWatch::ScreenReaderWatch(QDBusConnection bus, std::function<void(bool)> onAnswer, QObject* parent)
    : QObject(parent), onAnswer_(std::move(onAnswer))
{
    follow(std::move(bus));
}

void ScreenReaderWatch::follow(QDBusConnection bus)
{
    bus_ = std::move(bus);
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
