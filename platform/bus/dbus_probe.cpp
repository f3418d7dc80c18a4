// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/bus/dbus_probe.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/un.h>

namespace platform::dbus_probe {

namespace {

// Takes both cases, so "%2F" and "%2f" undo to the same byte. The -1 for anything else lies
// outside 0 to 15, which lets unescape tell a bad digit from a zero.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A value with its %-escapes undone; nullopt for a '%' without two hex
// digits after it.
std::optional<std::string> unescape(std::string_view text)
{
    // Undoes "%2f" as 2 * 16 + 15 = 47, the byte for '/'. A character other than '%' is copied as
    // it stands, even one that should have been escaped.
    std::string value;
    value.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            value += text[i];
            continue;
        }
        // The '%' and its two digits need three bytes from i on; "%4" at the end leaves two.
        // Without this test the reads at i + 1 and i + 2 could pass the end of the view.
        if (text.size() - i < 3)
            return std::nullopt;   // cut short
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        value += char(high * 16 + low);
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    return value;
}

Transport transportOf(std::string_view method)
{
    // The match is exact, case included: "Unix" falls through to Other, which connectable turns
    // down.
    if (method == "unix")
        return Transport::Unix;
    if (method == "tcp" || method == "nonce-tcp")
        return Transport::Tcp;
    if (method == "unixexec" || method == "autolaunch")
        return Transport::Program;
    return Transport::Other;
}

// Whether a client can connect to one address, as far as its text tells.
bool connectable(const Address& address)
{
    switch (address.transport) {
    case Transport::Unix: {
        // The socket's name must fit the kernel's address, with a zero
        // byte after a path and one before an abstract name.
        const size_t room = sizeof(sockaddr_un::sun_path) - 1;
        const std::string* path = address.value("path");
        const std::string* abstract = address.value("abstract");
        // The two keys name different sockets, so an address with both is ambiguous and counts as
        // not connectable.
        if (path && abstract)
            return false;
        const std::string* name = path ? path : abstract;
        // On Linux sun_path holds 108 bytes, so a name of 107 still fits and one of 108 does not.
        // The length is that of the unescaped name, as the keys were unescaped when parsed.
        return name && !name->empty() && name->size() <= room;
    }
    case Transport::Tcp:
        return address.value("host") || address.value("port");
    case Transport::Program:
    case Transport::Other:
        return false;
    }
    return false;
}

} // namespace

const std::string* Address::value(std::string_view key) const
{
    // With a key given twice the first one wins. The pointer leads into keys and holds only while
    // that vector is unchanged.
    for (const auto& [name, value] : keys)
        if (name == key)
            return &value;
    return nullptr;
}

std::optional<std::vector<Address>> parseAddresses(std::string_view text)
{
    std::vector<Address> addresses;
    while (!text.empty()) {
        // Without a ';' find gives npos, which min turns into the rest of the text. In
        // "unix:path=/a;tcp:port=1" end is 12, and 13 bytes are dropped, separator included; after
        // the last entry the second min keeps remove_prefix within the text.
        const size_t end = std::min(text.find(';'), text.size());
        const std::string_view one = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (one.empty())
            continue;   // an empty entry of the list, as libdbus skips it
        const size_t colon = one.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return std::nullopt;
        Address address;
        address.method = std::string(one.substr(0, colon));
        address.transport = transportOf(address.method);
        std::string_view pairs = one.substr(colon + 1);
        // A comma at the very end leaves pairs empty and is accepted; an empty pair between two
        // commas has no '=' and spoils the whole list.
        while (!pairs.empty()) {
            const size_t comma = std::min(pairs.find(','), pairs.size());
            const std::string_view pair = pairs.substr(0, comma);
            pairs.remove_prefix(std::min(comma + 1, pairs.size()));
            // The text is split at ';', ',' and '=' before anything is unescaped, so an escaped
            // "%2c" or "%3b" stays part of its value. Only the first '=' splits: a later one
            // belongs to the value.
            const size_t equals = pair.find('=');
            if (equals == std::string_view::npos || equals == 0)
                return std::nullopt;
            const std::optional<std::string> key = unescape(pair.substr(0, equals));
            const std::optional<std::string> value = unescape(pair.substr(equals + 1));
            if (!key || !value)
                return std::nullopt;
            address.keys.emplace_back(*key, *value);
        }
        addresses.push_back(std::move(address));
    }
    return addresses;
}

Reach reachOf(std::string_view text)
{
    if (text.empty())
        return Reach::NoBus;
    const std::optional<std::vector<Address>> addresses = parseAddresses(text);
    // A text of nothing but ';' parses to an empty list and ends here as Unusable, not as NoBus.
    if (!addresses || addresses->empty())
        return Reach::Unusable;
    bool any = false;
    for (const Address& address : *addresses) {
        // Returns at once even when an earlier address was connectable: one program in the list
        // rules out the whole of it.
        if (address.transport == Transport::Program)
            return Reach::Unusable;
        any = any || connectable(address);
    }
    return any ? Reach::Connectable : Reach::Unusable;
}

std::string sessionBusAddress()
{
    // A variable that is set but empty counts as unset and falls through to the runtime folder.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    const std::string path = std::string(runtime) + "/bus";
    // Only looks at the file, without connecting: a socket nobody listens on any more still gives
    // an address here, and opening it then fails.
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return {};
    // The folder's name escaped as an address wants it.
    std::string address = "unix:path=";
    // The unsigned type matters: bytes above 127 would be negative in a signed char, which isalnum
    // may not take and which would index hex out of range. A space, 0x20, becomes "%20".
    for (const unsigned char c : path) {
        static const char hex[] = "0123456789abcdef";
        if (std::isalnum(c) || c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*') {
            address += char(c);
        } else {
            address += '%';
            address += hex[c >> 4];
            address += hex[c & 15];
        }
    }
    return address;
}

namespace {

// The time left until a deadline, as libdbus takes it: at least 1 ms, so
// that a spent deadline still ends a call at once instead of meaning
// libdbus's own default of 25 s.
int msLeft(Clock::time_point deadline)
{
    // The cast cuts towards zero, so 0.9 ms left counts as 0 and is raised to 1. The upper cap of
    // ten minutes keeps a far deadline within an int.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 1 ? 1 : left > 600'000 ? 600'000 : int(left);
}

} // namespace

Connection::Connection(const std::string& address, Clock::time_point deadline) : deadline_(deadline)
{
    // Leaves c_ null with refused_ and answered_ both false, so an unusable address is not
    // reported as a refusal. Later calls return nullptr with silent() true.
    if (reachOf(address) != Reach::Connectable)
        return;
    DBusError error;
    dbus_error_init(&error);
    // A private connection is shared with no other libdbus user in the process, so the destructor
    // may close it.
    c_ = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    if (!c_) {
        refused_ = true;
        return;
    }
    // Otherwise libdbus would end the whole process when the bus goes away.
    dbus_connection_set_exit_on_disconnect(c_, FALSE);
    // A bus takes no other call before Hello; libdbus's own registration
    // would wait for its answer without a limit.
    DBusMessage* reply = call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
    // An error in reply to Hello also gives nullptr here, and so counts as not answered.
    answered_ = reply != nullptr;
    if (reply)
        dbus_message_unref(reply);
}

Connection::~Connection()
{
    if (c_) {
        // libdbus wants a private connection closed before its last reference is dropped.
        dbus_connection_close(c_);
        dbus_connection_unref(c_);
    }
}

bool Connection::open() const
{
    // answered_ is tested first because it implies a non-null c_.
    return answered_ && dbus_connection_get_is_connected(c_);
}

DBusMessage* Connection::call(const char* to, const char* path, const char* interface, const char* method,
                              const char* first, const char* second)
{
    // Set before anything is tried, so that the early returns below, with no connection or no
    // memory, count as silence too.
    silent_ = true;
    if (!c_)
        return nullptr;
    DBusMessage* message = dbus_message_new_method_call(to, path, interface, method);
    if (!message)
        return nullptr;
    if (first)
        dbus_message_append_args(message, DBUS_TYPE_STRING, &first, DBUS_TYPE_INVALID);
    if (second)
        dbus_message_append_args(message, DBUS_TYPE_STRING, &second, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    // The time left is worked out afresh for each call, so calls in a row share one deadline
    // rather than each getting the full time.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(c_, message, msLeft(deadline_), &error);
    // An error the bus or the callee sent is an answer; these are not.
    silent_ = !reply && (!dbus_error_is_set(&error) || dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY)
                         || dbus_error_has_name(&error, DBUS_ERROR_TIMEOUT)
                         || dbus_error_has_name(&error, DBUS_ERROR_DISCONNECTED)
                         || dbus_error_has_name(&error, DBUS_ERROR_NO_MEMORY));
    // Freed only after its name was tested above. An error such as ServiceUnknown leaves silent_
    // false, though the caller still gets nullptr.
    dbus_error_free(&error);
    dbus_message_unref(message);
    return reply;
}

namespace {

// The first argument of a reply, looked into when it is a variant.
bool firstArgument(DBusMessage* reply, DBusMessageIter* it)
{
    // False means a reply without arguments; boolCall and stringCall then keep their default
    // value.
    if (!dbus_message_iter_init(reply, it))
        return false;
    if (dbus_message_iter_get_arg_type(it) == DBUS_TYPE_VARIANT) {
        // Only one level of variant is opened. The iterator handed back still points into the
        // reply, which must not be released before it has been read.
        DBusMessageIter inner;
        dbus_message_iter_recurse(it, &inner);
        *it = inner;
    }
    return true;
}

} // namespace

int Connection::boolCall(const char* to, const char* path, const char* interface, const char* method,
                         const char* first, const char* second)
{
    DBusMessage* reply = call(to, path, interface, method, first, second);
    if (!reply)
        return -1;
    // Stays 0 when the reply has no argument or one of another type, so only a true boolean gives
    // 1.
    int value = 0;
    DBusMessageIter it;
    if (firstArgument(reply, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_BOOLEAN) {
        // dbus_bool_t is four bytes wide; reading straight into a C++ bool would write past it.
        dbus_bool_t b = FALSE;
        dbus_message_iter_get_basic(&it, &b);
        value = b ? 1 : 0;
    }
    dbus_message_unref(reply);
    return value;
}

std::optional<std::string> Connection::stringCall(const char* to, const char* path, const char* interface,
                                                  const char* method, const char* first, const char* second)
{
    DBusMessage* reply = call(to, path, interface, method, first, second);
    if (!reply)
        return std::nullopt;
    // An answer of the wrong type gives an empty string, which callers can tell from the nullopt
    // of no answer.
    std::string value;
    DBusMessageIter it;
    if (firstArgument(reply, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
        const char* text = nullptr;
        // The text belongs to the reply, so it is copied into value before the reply is released.
        dbus_message_iter_get_basic(&it, &text);
        if (text)
            value = text;
    }
    dbus_message_unref(reply);
    return value;
}

} // namespace platform::dbus_probe
