// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/bus/accessibility_bus.h"

#include <QtGlobal>
#include <dbus/dbus.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

const char* const kNoAccessibilityLine = QT_TRANSLATE_NOOP("CommandLine",
    "hoshiwatari: アクセシビリティ バスが応答しないため、今回は画面読み上げなしで続けます。");

namespace {

using Clock = std::chrono::steady_clock;

// The time left until a deadline, as libdbus takes it: at least 1 ms, so
// that a spent deadline still ends a call at once instead of meaning
// libdbus's own default of 25 s.
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 1 ? 1 : int(left);
}

// The unix socket a bus address names (its first one with a path or an
// abstract name), with the %-escapes undone; empty for other transports.
// An abstract name starts with a zero byte.
std::string socketOf(const std::string& addresses)
{
    size_t start = 0;
    while (start <= addresses.size()) {
        size_t end = addresses.find(';', start);
        if (end == std::string::npos)
            end = addresses.size();
        const std::string one = addresses.substr(start, end - start);
        start = end + 1;
        if (one.rfind("unix:", 0) != 0)
            continue;
        size_t key = 5;
        while (key < one.size()) {
            size_t comma = one.find(',', key);
            if (comma == std::string::npos)
                comma = one.size();
            const std::string pair = one.substr(key, comma - key);
            key = comma + 1;
            const bool abstract = pair.rfind("abstract=", 0) == 0;
            if (!abstract && pair.rfind("path=", 0) != 0)
                continue;
            std::string value = abstract ? std::string(1, '\0') : std::string();
            for (size_t i = pair.find('=') + 1; i < pair.size(); ++i) {
                if (pair[i] == '%' && i + 2 < pair.size()) {
                    value += char(std::stoi(pair.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    value += pair[i];
                }
            }
            return value;
        }
    }
    return {};
}

// Whether the bus behind a unix socket starts the handshake that every
// connection begins with. libdbus waits for that answer without a limit,
// whatever limit its call is given; a bus that has stopped would hold the
// game there for good.
bool startsHandshake(const std::string& socketName, Clock::time_point deadline)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (socketName.empty() || socketName.size() >= sizeof address.sun_path)
        return true;   // not one we can ask: left to libdbus
    std::memcpy(address.sun_path, socketName.data(), socketName.size());
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + socketName.size() + (socketName[0] ? 1 : 0));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        // The zero byte, then the credentials the kernel vouches for.
        const std::string uid = std::to_string(::getuid());
        std::string hello(1, '\0');
        hello += "AUTH EXTERNAL ";
        for (const char digit : uid) {
            static const char hex[] = "0123456789abcdef";
            hello += hex[(unsigned char)digit >> 4];
            hello += hex[(unsigned char)digit & 15];
        }
        hello += "\r\n";
        if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == ssize_t(hello.size())) {
            pollfd wait = {fd, POLLIN, 0};
            int ready;
            do
                ready = ::poll(&wait, 1, msLeft(deadline));
            while (ready < 0 && errno == EINTR && Clock::now() < deadline);
            char answer[64];
            // Any line back (accepted or rejected) is a bus that answers.
            answered = ready > 0 && (wait.revents & POLLIN) && ::recv(fd, answer, sizeof answer, 0) > 0;
        }
    }
    ::close(fd);
    return answered;
}

// A private connection to one bus, closed when it goes.
class Bus {
public:
    Bus(const char* address, Clock::time_point deadline) : deadline_(deadline)
    {
        if (!startsHandshake(socketOf(address), deadline))
            return;
        DBusError error;
        dbus_error_init(&error);
        c_ = dbus_connection_open_private(address, &error);
        dbus_error_free(&error);
        if (!c_)
            return;
        dbus_connection_set_exit_on_disconnect(c_, FALSE);
        // A bus takes no other call before Hello; libdbus's own
        // registration would wait without a limit.
        DBusMessage* reply = call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello", nullptr);
        answered_ = reply != nullptr;
        if (reply)
            dbus_message_unref(reply);
    }
    ~Bus()
    {
        if (c_) {
            dbus_connection_close(c_);
            dbus_connection_unref(c_);
        }
    }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    bool answers() const { return answered_; }

    // The reply to a call with one string argument (or none), or nullptr
    // when none came in time.
    DBusMessage* call(const char* to, const char* path, const char* interface, const char* method,
                      const char* argument, const char* second = nullptr)
    {
        DBusMessage* message = dbus_message_new_method_call(to, path, interface, method);
        if (!message)
            return nullptr;
        if (argument)
            dbus_message_append_args(message, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
        if (second)
            dbus_message_append_args(message, DBUS_TYPE_STRING, &second, DBUS_TYPE_INVALID);
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(c_, message, msLeft(deadline_), &error);
        dbus_error_free(&error);
        dbus_message_unref(message);
        return reply;
    }

    // The boolean a call answered with (also inside a variant, as a
    // property's value): 1 or 0, or -1 when no answer came in time.
    int boolCall(const char* to, const char* path, const char* interface, const char* method,
                 const char* argument, const char* second = nullptr)
    {
        DBusMessage* reply = call(to, path, interface, method, argument, second);
        if (!reply)
            return -1;
        int value = 0;
        DBusMessageIter it;
        if (dbus_message_iter_init(reply, &it)) {
            DBusMessageIter inner;
            if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
                dbus_message_iter_recurse(&it, &inner);
                it = inner;
            }
            if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_BOOLEAN) {
                dbus_bool_t b = FALSE;
                dbus_message_iter_get_basic(&it, &b);
                value = b ? 1 : 0;
            }
        }
        dbus_message_unref(reply);
        return value;
    }

    // A call answered with one string; empty also when none came.
    std::string stringCall(const char* to, const char* path, const char* interface, const char* method,
                           bool* answered)
    {
        DBusMessage* reply = call(to, path, interface, method, nullptr);
        *answered = reply != nullptr;
        std::string value;
        const char* text = nullptr;
        if (reply && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text)
            value = text;
        if (reply)
            dbus_message_unref(reply);
        return value;
    }

private:
    DBusConnection* c_ = nullptr;
    Clock::time_point deadline_;
    bool answered_ = false;
};

// The session bus as libdbus finds it: the variable, else the bus of the
// user's session in the runtime folder.
std::string sessionBusAddress()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    const std::string path = std::string(runtime) + "/bus";
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return {};
    return "unix:path=" + path;
}

constexpr const char* kLauncher = "org.a11y.Bus";
constexpr const char* kLauncherPath = "/org/a11y/bus";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";

// Whether an accessibility bus at `address` answers, and its registry if
// it has one running (one that is not yet running is started by the bus
// itself when the bridge first calls it).
bool busAndRegistryAnswer(const char* address, Clock::time_point deadline)
{
    Bus a11y(address, deadline);
    if (!a11y.answers())
        return false;
    const int running = a11y.boolCall(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameHasOwner", kRegistry);
    if (running < 0)
        return false;
    if (running == 0)
        return true;
    DBusMessage* pong = a11y.call(kRegistry, "/", "org.freedesktop.DBus.Peer", "Ping", nullptr);
    if (!pong)
        return false;
    dbus_message_unref(pong);
    return true;
}

} // namespace

AccessibilityBus probeAccessibilityBus(std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    // A bus named outright is the one Qt takes, before any other.
    if (const char* named = std::getenv("AT_SPI_BUS_ADDRESS"); named && *named)
        return busAndRegistryAnswer(named, deadline) ? AccessibilityBus::Answers : AccessibilityBus::Silent;

    const std::string sessionAddress = sessionBusAddress();
    if (sessionAddress.empty())
        return AccessibilityBus::Unused;
    Bus session(sessionAddress.c_str(), deadline);
    if (!session.answers())
        return AccessibilityBus::Unused;   // Qt finds no session bus either
    const int launcher = session.boolCall(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameHasOwner", kLauncher);
    if (launcher < 0)
        return AccessibilityBus::Silent;
    if (launcher == 0)
        return AccessibilityBus::Unused;

    // Qt reads both switches whatever they say: a launcher that does not
    // answer them stalls the start even with accessibility off.
    const char* properties = "org.freedesktop.DBus.Properties";
    const int reader = session.boolCall(kLauncher, kLauncherPath, properties, "Get", "org.a11y.Status", "ScreenReaderEnabled");
    if (reader < 0)
        return AccessibilityBus::Silent;
    const int enabled = session.boolCall(kLauncher, kLauncherPath, properties, "Get", "org.a11y.Status", "IsEnabled");
    if (enabled < 0)
        return AccessibilityBus::Silent;
    if (!reader && !enabled && !std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        return AccessibilityBus::Unused;

    bool answered = false;
    const std::string address = session.stringCall(kLauncher, kLauncherPath, kLauncher, "GetAddress", &answered);
    if (!answered)
        return AccessibilityBus::Silent;
    if (address.empty())
        return AccessibilityBus::Unused;   // Qt then gives up on it at once
    return busAndRegistryAnswer(address.c_str(), deadline) ? AccessibilityBus::Answers : AccessibilityBus::Silent;
}

void goWithoutAccessibility()
{
    // A path below a file: the connection fails in connect() itself.
    ::setenv("AT_SPI_BUS_ADDRESS", "unix:path=/dev/null/no-accessibility-bus", 1);
    ::unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
}

} // namespace platform
