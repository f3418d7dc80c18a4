// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/bus/screen_reader.h"

#include <dbus/dbus.h>

#include <mutex>
#include <set>
#include <thread>

namespace platform {

namespace {

using dbus_probe::Clock;
using dbus_probe::Connection;
using namespace dbus_probe::atspi;

constexpr const char* kStatus = "org.a11y.Status";
constexpr const char* kRegistryPath = "/org/a11y/atspi/registry";
constexpr const char* kRoot = "/org/a11y/atspi/accessible/root";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
// The screen readers known by their name in the accessibility tree.
constexpr const char* kScreenReaders[] = {"orca"};
// Each question's time: a live bus answers it in milliseconds.
constexpr std::chrono::milliseconds kAnswerWithin{1500};

// The bus names that listen to the registry's events.
std::optional<std::set<std::string>> listeners(Connection& a11y)
{
    DBusMessage* reply = a11y.call(kRegistry, kRegistryPath, kRegistry, "GetRegisteredEvents");
    std::set<std::string> names;
    if (!reply && a11y.silent())
        return std::nullopt;
    if (!reply)
        return names;   // no registry: nobody listens
    DBusMessageIter it, entry, field;
    if (dbus_message_iter_init(reply, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY) {
        dbus_message_iter_recurse(&it, &entry);
        while (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRUCT) {
            dbus_message_iter_recurse(&entry, &field);
            if (dbus_message_iter_get_arg_type(&field) == DBUS_TYPE_STRING) {
                const char* name = nullptr;
                dbus_message_iter_get_basic(&field, &name);
                if (name)
                    names.insert(name);
            }
            dbus_message_iter_next(&entry);
        }
    }
    dbus_message_unref(reply);
    return names;
}

} // namespace

// The connections to both buses, kept from one question to the next: a
// new connection every second would tell every program on the bus of a
// name come and gone. Used by one question at a time.
struct ScreenReaderWatch::Asker {
    explicit Asker(std::string sessionAddress) : address(std::move(sessionAddress)) {}
    std::optional<bool> ask(Clock::time_point deadline);
    // A bus that did not answer is asked on a new connection next time.
    std::optional<bool> silent()
    {
        session.reset();
        a11y.reset();
        return std::nullopt;
    }
    std::string address;
    std::optional<Connection> session, a11y;
    std::string a11yAddress;
};

std::optional<bool> ScreenReaderWatch::Asker::ask(Clock::time_point deadline)
{
    if (address.empty())
        return false;
    if (session && session->open()) {
        session->setDeadline(deadline);
    } else {
        session.emplace(address, deadline);
        if (session->refused()) {
            session.reset();
            return false;
        }
        if (!session->answers())
            return silent();
    }
    const int launcher = session->boolCall(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameHasOwner", kLauncher);
    if (launcher <= 0)
        return launcher < 0 ? silent() : std::optional<bool>(false);
    const int switched = session->boolCall(kLauncher, kLauncherPath, kProperties, "Get", kStatus, "ScreenReaderEnabled");
    if (switched != 0)
        return switched < 0 ? silent() : std::optional<bool>(true);
    const int enabled = session->boolCall(kLauncher, kLauncherPath, kProperties, "Get", kStatus, "IsEnabled");
    if (enabled <= 0)
        return enabled < 0 ? silent() : std::optional<bool>(false);
    const std::optional<std::string> a11yNow = session->stringCall(kLauncher, kLauncherPath, kLauncher, "GetAddress");
    if (!a11yNow)
        return silent();
    if (a11yNow->empty())
        return false;

    // Accessibility is on without the switch: a screen reader started
    // plainly is one of those that listen to the registry.
    if (a11y && a11y->open() && a11yAddress == *a11yNow) {
        a11y->setDeadline(deadline);
    } else {
        a11yAddress = *a11yNow;
        a11y.emplace(a11yAddress, deadline);
        if (!a11y->answers())
            return silent();
    }
    const std::optional<std::set<std::string>> listening = listeners(*a11y);
    if (!listening)
        return silent();
    for (const std::string& name : *listening) {
        const std::optional<std::string> called =
            a11y->stringCall(name.c_str(), kRoot, kProperties, "Get", kAccessible, "Name");
        for (const char* reader : kScreenReaders)
            if (called == reader)
                return true;
    }
    return false;
}

std::optional<bool> screenReaderRuns(const std::string& sessionAddress, Clock::time_point deadline)
{
    return ScreenReaderWatch::Asker(sessionAddress).ask(deadline);
}

// Where a question's answer goes: the watch, while it is there. The
// question's thread may outlive it.
struct ScreenReaderWatch::Mailbox {
    std::mutex lock;
    ScreenReaderWatch* to = nullptr;
};

std::unique_ptr<ScreenReaderWatch> ScreenReaderWatch::onSessionBus(std::function<void(bool)> onAnswer)
{
    return std::make_unique<ScreenReaderWatch>(dbus_probe::sessionBusAddress(), std::move(onAnswer));
}

ScreenReaderWatch::ScreenReaderWatch(std::string sessionAddress, std::function<void(bool)> onAnswer,
                                     std::chrono::milliseconds every, QObject* parent)
    : QObject(parent), onAnswer_(std::move(onAnswer)), mailbox_(std::make_shared<Mailbox>()),
      asker_(std::make_shared<Asker>(std::move(sessionAddress)))
{
    mailbox_->to = this;
    if (asker_->address.empty())
        return;   // no session bus: no screen reader is known
    every_.setInterval(int(every.count()));
    connect(&every_, &QTimer::timeout, this, &ScreenReaderWatch::ask);
    every_.start();
    ask();
}

ScreenReaderWatch::~ScreenReaderWatch()
{
    const std::lock_guard<std::mutex> hold(mailbox_->lock);
    mailbox_->to = nullptr;
}

void ScreenReaderWatch::ask()
{
    // One question at a time: one that never ends (a bus stalled in its
    // handshake) ends the following, the game goes on as it was.
    if (asking_)
        return;
    asking_ = true;
    try {
        std::thread([mailbox = mailbox_, asker = asker_] {
            const std::optional<bool> runs = asker->ask(Clock::now() + kAnswerWithin);
            const std::lock_guard<std::mutex> hold(mailbox->lock);
            if (ScreenReaderWatch* to = mailbox->to)
                QMetaObject::invokeMethod(to, [to, runs] { to->answered(runs); }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        asking_ = false;   // asked again at the next turn
    }
}

void ScreenReaderWatch::answered(std::optional<bool> runs)
{
    asking_ = false;
    if (!runs || told_ == runs)
        return;
    told_ = runs;
    if (onAnswer_)
        onAnswer_(*runs);
}

} // namespace platform
