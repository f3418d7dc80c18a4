// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/bus/accessibility_bus.h"

#include "platform/bus/dbus_probe.h"

#include <QtGlobal>
#include <dbus/dbus.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace platform {

const char* const kNoAccessibilityLine = QT_TRANSLATE_NOOP("CommandLine",
    "hoshiwatari: アクセシビリティ バスが応答しないため、今回は画面読み上げなしで続けます。");
const char* const kNoSessionBusLine = QT_TRANSLATE_NOOP("CommandLine",
    "hoshiwatari: セッション バスが応答しないため、今回は画面読み上げなしで続けます。");

namespace {

using dbus_probe::Clock;
using dbus_probe::Connection;
using namespace dbus_probe::atspi;


// Whether an accessibility bus at `address` answers, and its registry if
// it has one running (one that is not yet running is started by the bus
// itself when the bridge first calls it).
bool busAndRegistryAnswer(const std::string& address, Clock::time_point deadline)
{
    Connection a11y(address, deadline);
    if (!a11y.answers())
        return false;
    const int running = a11y.boolCall(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameHasOwner", kRegistry);
    if (running < 0)
        return false;
    if (running == 0)
        return true;
    DBusMessage* pong = a11y.call(kRegistry, "/", "org.freedesktop.DBus.Peer", "Ping");
    if (!pong)
        return false;
    dbus_message_unref(pong);
    return true;
}

// The whole question, asked on the probe's thread. `sessionAnswered` is
// set once the session bus has answered: a question cut off before then is
// the session bus's silence, after it the accessibility services'. With
// `named` (an accessibility bus named outright, which Qt takes before any
// other) the session bus is still asked: the menu bar and the theme use it.
AccessibilityBus ask(const std::string& sessionAddress, const std::string& named, bool alwaysOn,
                     Clock::time_point deadline, std::atomic<bool>& sessionAnswered)
{
    std::optional<Connection> session;
    if (!sessionAddress.empty()) {
        session.emplace(sessionAddress, deadline);
        if (!session->refused() && !session->answers())
            return AccessibilityBus::SessionSilent;
    }
    sessionAnswered = true;
    if (!named.empty())
        return busAndRegistryAnswer(named, deadline) ? AccessibilityBus::Answers : AccessibilityBus::Silent;
    if (!session || session->refused())
        return AccessibilityBus::Unused;   // Qt finds no session bus either, at once
    const int launcher = session->boolCall(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameHasOwner", kLauncher);
    if (launcher < 0)
        return AccessibilityBus::SessionSilent;
    if (launcher == 0)
        return AccessibilityBus::Unused;

    // Qt reads both switches whatever they say: a launcher that does not
    // answer them stalls the start even with accessibility off.
    const int reader = session->boolCall(kLauncher, kLauncherPath, kProperties, "Get", "org.a11y.Status", "ScreenReaderEnabled");
    if (reader < 0)
        return AccessibilityBus::Silent;
    const int enabled = session->boolCall(kLauncher, kLauncherPath, kProperties, "Get", "org.a11y.Status", "IsEnabled");
    if (enabled < 0)
        return AccessibilityBus::Silent;
    if (!reader && !enabled && !alwaysOn)
        return AccessibilityBus::Unused;

    const std::optional<std::string> address = session->stringCall(kLauncher, kLauncherPath, kLauncher, "GetAddress");
    if (!address)
        return AccessibilityBus::Silent;
    if (address->empty())
        return AccessibilityBus::Unused;   // Qt then gives up on it at once
    return busAndRegistryAnswer(*address, deadline) ? AccessibilityBus::Answers : AccessibilityBus::Silent;
}

// Points a bus variable at a path below a file: a connection to it fails
// in connect() itself.
void refuse(const char* variable, const char* name)
{
    ::setenv(variable, (std::string("unix:path=/dev/null/") + name).c_str(), 1);
}

} // namespace

AccessibilityBus probeAccessibilityBus(std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    const std::string sessionAddress = dbus_probe::sessionBusAddress();
    if (dbus_probe::reachOf(sessionAddress) == dbus_probe::Reach::Unusable)
        return AccessibilityBus::SessionSilent;
    const char* variable = std::getenv("AT_SPI_BUS_ADDRESS");
    const std::string named = variable ? variable : "";
    if (!named.empty() && dbus_probe::reachOf(named) != dbus_probe::Reach::Connectable)
        return AccessibilityBus::Silent;
    const bool alwaysOn = std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != nullptr;
    auto sessionAnswered = std::make_shared<std::atomic<bool>>(false);
    const std::optional<AccessibilityBus> found = dbus_probe::askWithin<AccessibilityBus>(
        [sessionAddress, named, alwaysOn, deadline, sessionAnswered] {
            return ask(sessionAddress, named, alwaysOn, deadline, *sessionAnswered);
        },
        deadline);
    if (found)
        return *found;
    return *sessionAnswered ? AccessibilityBus::Silent : AccessibilityBus::SessionSilent;
}

void goWithoutAccessibility()
{
    refuse("AT_SPI_BUS_ADDRESS", "no-accessibility-bus");
    ::unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
}

const char* goWithoutSilentBuses(AccessibilityBus found)
{
    switch (found) {
    case AccessibilityBus::Unused:
    case AccessibilityBus::Answers:
        return nullptr;
    case AccessibilityBus::Silent:
        goWithoutAccessibility();
        return kNoAccessibilityLine;
    case AccessibilityBus::SessionSilent:
        // Also the bus of the runtime folder, which libdbus would take
        // without the variable.
        refuse("DBUS_SESSION_BUS_ADDRESS", "no-session-bus");
        goWithoutAccessibility();
        return kNoSessionBusLine;
    }
    return nullptr;
}

} // namespace platform
