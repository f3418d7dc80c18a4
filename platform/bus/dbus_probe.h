// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Asking a D-Bus bus something without ever waiting on it for good.
//
// A bus address comes from the environment and may be anything: it is read
// here by the rules of D-Bus addresses, and whatever is wrong with it makes
// it a bus the game goes without, never an exception. A bus that takes the
// connection and then stays silent holds libdbus (and Qt, which stands on
// it) in its handshake without a time limit, whatever limit a call is
// given: every question to a bus is therefore asked on a thread of its own,
// and the asker waits for it only until its deadline.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

struct DBusConnection;
struct DBusMessage;

namespace platform::dbus_probe {

using Clock = std::chrono::steady_clock;

enum class Transport {
    Unix,       // unix:path= or unix:abstract= (dir= and tmpdir= are for servers)
    Tcp,        // tcp: and nonce-tcp:
    Program,    // unixexec: and autolaunch: start a program to talk to
    Other,      // any other: nothing a client connects to
};

// One address of a list: its transport and its keys, values unescaped.
struct Address {
    std::string method;   // the text before ':'
    Transport transport = Transport::Other;
    std::vector<std::pair<std::string, std::string>> keys;
    const std::string* value(std::string_view key) const;
};

// The addresses of a ';'-separated list, in order; nullopt when any of them
// breaks the rules as libdbus reads them (no ':', a key without '=' or with
// no name, a '%' not followed by two hex digits). Bytes that the rules say
// should be escaped pass as they are, as libdbus lets them.
std::optional<std::vector<Address>> parseAddresses(std::string_view text);

enum class Reach {
    Connectable,   // names a socket a client connects to: ask it
    NoBus,         // names none at all (empty)
    Unusable,      // malformed, nothing to connect to, or a program to start
};

// What the game may do with a bus address. A list with a program to start
// anywhere in it is unusable: libdbus would start it, and it may never
// answer; so is one whose every address is of no use to a client (a unix
// path too long for a socket, an unknown transport).
Reach reachOf(std::string_view text);

// The session bus's address as libdbus finds it: the variable, else the
// bus of the user's session in the runtime folder; empty for none.
std::string sessionBusAddress();

// A private libdbus connection to one bus, registered with Hello, every
// call within what is left until the deadline. Made and used on the
// probe's thread only.
class Connection {
public:
    Connection(const std::string& address, Clock::time_point deadline);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The bus took the connection and answered Hello.
    bool answers() const { return answered_; }
    // Whether it still stands (the bus may have gone since).
    bool open() const;
    // The deadline of the calls from now on, for a connection kept from
    // one question to the next.
    void setDeadline(Clock::time_point deadline) { deadline_ = deadline; }
    // Whether the connection was refused at once (no socket, nobody there).
    bool refused() const { return refused_; }

    // A reply (owned by the caller) to a call with up to two string
    // arguments, or nullptr when none came in time or it was an error.
    // silent() then tells which.
    DBusMessage* call(const char* to, const char* path, const char* interface, const char* method,
                      const char* first = nullptr, const char* second = nullptr);
    // The boolean a call answered with (also inside a variant): 1 or 0, or
    // -1 when no answer came.
    int boolCall(const char* to, const char* path, const char* interface, const char* method,
                 const char* first = nullptr, const char* second = nullptr);
    // A property's or a method's string answer (also inside a variant);
    // nullopt when no answer came.
    std::optional<std::string> stringCall(const char* to, const char* path, const char* interface,
                                          const char* method, const char* first = nullptr,
                                          const char* second = nullptr);

    // Whether the last call went unanswered (rather than answered with an error).
    bool silent() const { return silent_; }

private:
    DBusConnection* c_ = nullptr;
    Clock::time_point deadline_;
    bool answered_ = false;
    bool refused_ = false;
    bool silent_ = false;
};

// Runs `job` on a thread of its own and waits for its answer until
// `deadline`: nullopt when it has not answered by then. A job still running
// goes on alone and its answer is dropped: it must own all it uses.
template <typename T>
std::optional<T> askWithin(std::function<T()> job, Clock::time_point deadline)
{
    struct Answer {
        std::mutex lock;
        std::condition_variable given;
        std::optional<T> value;
    };
    auto answer = std::make_shared<Answer>();
    try {
        std::thread([answer, job = std::move(job)] {
            T value = job();
            const std::lock_guard<std::mutex> hold(answer->lock);
            answer->value = std::move(value);
            answer->given.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;   // no thread to ask on: no answer
    }
    std::unique_lock<std::mutex> hold(answer->lock);
    answer->given.wait_until(hold, deadline, [&] { return answer->value.has_value(); });
    return answer->value;
}

// The names the accessibility services answer to.
namespace atspi {
inline constexpr const char* kLauncher = "org.a11y.Bus";
inline constexpr const char* kLauncherPath = "/org/a11y/bus";
inline constexpr const char* kRegistry = "org.a11y.atspi.Registry";
inline constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
} // namespace atspi

} // namespace platform::dbus_probe
