// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Bus addresses as the environment gives them, whatever they hold; a
// question to a bus that never answers; and the accessibility services'
// probe before Qt starts, with what it keeps Qt from.

#include "platform/bus/accessibility_bus.h"
#include "platform/bus/dbus_probe.h"
#include "private_bus.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>

namespace {

using platform::dbus_probe::Reach;
using platform::dbus_probe::Transport;

// reachOf judges a whole address list at once. An entry of unknown transport or an empty entry
// does not spoil a list that also names a usable bus, but a bad escape or a unixexec entry makes
// the whole list Unusable, even behind a good first entry.
TEST(BusAddress, EveryAddressIsReadWithoutAnExceptionAndJudged)
{
    // 100,000 characters are far more than a Unix socket address can hold, so as a path the value
    // is Unusable. A tcp host is not measured that way and stays Connectable.
    const std::string huge(100'000, 'x');
    struct Case {
        const char* name;
        std::string address;
        Reach reach;
    };
    const Case cases[] = {
        {"a session bus", "unix:path=/run/user/1000/bus", Reach::Connectable},
        {"an abstract socket with a guid", "unix:abstract=/tmp/dbus-XYZ,guid=0123456789abcdef", Reach::Connectable},
        {"a tcp address", "tcp:host=127.0.0.1,port=4711", Reach::Connectable},
        {"escapes undone", "unix:path=/tmp/my%20bus%2c1", Reach::Connectable},
        {"upper-case hex", "unix:path=/tmp/%C3%A9", Reach::Connectable},
        {"a list whose first is unknown", "foo:bar=1;unix:path=/run/bus", Reach::Connectable},
        {"a list with an empty entry", ";unix:path=/run/bus;", Reach::Connectable},
        {"no address", "", Reach::NoBus},
        {"a bad escape", "unix:path=/run/user/0/bus%ZZ", Reach::Unusable},
        {"an escape of a dot", "unix:path=/x%.5", Reach::Unusable},
        {"an escape cut short", "unix:path=/x%4", Reach::Unusable},
        {"a lone percent at the end", "unix:path=/x%", Reach::Unusable},
        {"a bad escape in the second of a list", "unix:path=/run/bus;unix:path=/x%g0", Reach::Unusable},
        {"an unknown transport", "carrier-pigeon:loft=3", Reach::Unusable},
        {"no colon", "unix", Reach::Unusable},
        {"a key without a value sign", "unix:path", Reach::Unusable},
        {"an empty key", "unix:=/run/bus", Reach::Unusable},
        {"no socket named", "unix:guid=0123", Reach::Unusable},
        {"a folder to listen in", "unix:tmpdir=/tmp", Reach::Unusable},
        {"a path too long for a socket", "unix:path=/" + huge, Reach::Unusable},
        {"a huge tcp host, left to the deadline", "tcp:host=" + huge + ",port=1", Reach::Connectable},
        {"a program to start", "unixexec:path=/bin/cat", Reach::Unusable},
        {"a program to start behind a good bus", "unix:path=/run/bus;unixexec:path=/bin/cat", Reach::Unusable},
        {"the desktop's bus launcher", "autolaunch:", Reach::Unusable},
        {"a path and an abstract name at once", "unix:path=/a,abstract=b", Reach::Unusable},
    };
    for (const Case& c : cases) {
        Reach reach = Reach::NoBus;
        // The call sits inside the macro so that a throw fails its own case and the loop still
        // goes on to the rest.
        EXPECT_NO_THROW(reach = platform::dbus_probe::reachOf(c.address)) << c.name;
        EXPECT_EQ(reach, c.reach) << c.name;
    }
}

// Entries and pairs are split before the escapes are undone: host=h%2Cx,port=1 gives the host
// "h,x", where unescaping first would cut the value at its comma.
TEST(BusAddress, AListIsReadInOrderWithItsValuesUnescaped)
{
    const auto list = platform::dbus_probe::parseAddresses("unix:path=/tmp/a%20b,guid=ff;tcp:host=h%2Cx,port=1");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].transport, Transport::Unix);
    ASSERT_NE((*list)[0].value("path"), nullptr);
    EXPECT_EQ(*(*list)[0].value("path"), "/tmp/a b");
    EXPECT_EQ(*(*list)[0].value("guid"), "ff");
    EXPECT_EQ((*list)[1].transport, Transport::Tcp);
    EXPECT_EQ(*(*list)[1].value("host"), "h,x");
    // A key the entry does not have gives a null pointer, and the path of the first entry does not
    // carry over to the second.
    EXPECT_EQ((*list)[1].value("path"), nullptr);
    // An escaped zero byte is a byte of the value like any other.
    const auto zero = platform::dbus_probe::parseAddresses("unix:abstract=a%00b");
    ASSERT_TRUE(zero);
    // The length is given because a plain "a\0b" literal would end at its zero byte and compare as
    // "a".
    EXPECT_EQ(*(*zero)[0].value("abstract"), std::string("a\0b", 3));
}

TEST(BusQuestion, AQuestionThatNeverEndsIsLeftAtItsDeadline)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The question can end only after release is set below, so askWithin has to return while it is
    // still waiting. The lambda holds its own copy of the shared future, which stays valid however
    // long the question outlives this call.
    const auto answer = platform::dbus_probe::askWithin<int>(
        [released] {
            released.wait();
            return 1;
        },
        platform::dbus_probe::Clock::now() + std::chrono::milliseconds(50));
    EXPECT_FALSE(answer) << "no answer is made up";
    release.set_value();
    // The wide deadline keeps a slow machine from failing a question that answers at once.
    const auto quick = platform::dbus_probe::askWithin<int>([] { return 7; },
                                                            platform::dbus_probe::Clock::now() + std::chrono::seconds(10));
    EXPECT_EQ(quick, std::optional<int>(7));
}

// The variables the probe reads and sets, put back after each case.
class BusVariables : public ::testing::Test {
protected:
    // A further variable that the probe reads or sets belongs in this list, or its value leaks
    // between cases. XDG_RUNTIME_DIR is here because D-Bus clients commonly look for the session
    // bus in that folder when no address is set, so the desktop's own bus could turn up in a case
    // meant to have none.
    static constexpr const char* kNames[] = {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "XDG_RUNTIME_DIR",
                                             "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"};
    void SetUp() override
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied, as a later setenv may invalidate the pointer from getenv. A
            // variable that is not set is kept as nullopt, apart from one set to an empty string.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        clear();
    }
    static void clear()
    {
        for (const char* name : kNames)
            ::unsetenv(name);
    }
    // GoogleTest runs this after a failed ASSERT as well, so the environment is put back however
    // the test ends.
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    static void set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
    static std::string get(const char* name)
    {
        const char* value = std::getenv(name);
        // The same word stands in the value_or calls of the checks, so an unset variable compares
        // equal to a case that sets none.
        return value ? value : "(unset)";
    }
    // The probe asked aside, as the bus may need the event loop to answer.
    static platform::AccessibilityBus probe()
    {
        return testing_support::askAside<platform::AccessibilityBus>(
                   [] { return platform::probeAccessibilityBus(std::chrono::milliseconds(1200)); })
            .value_or(platform::AccessibilityBus::Answers);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// One live bus serves all the cases, as session bus, as accessibility bus or as both, so each case
// has to leave it running for the next.
TEST_F(BusVariables, EachBusThatCannotBeUsedOrIsSilentIsKeptFromQt)
{
    testing_support::PrivateBus bus;
    ASSERT_TRUE(bus.start());
    const std::string live = bus.address().toStdString();
    using platform::AccessibilityBus;
    struct Case {
        const char* name;
        std::optional<std::string> session, a11y;
        bool stopped;
        AccessibilityBus found;
    };
    // A session address where nobody listens counts as Unused, while one that is malformed or does
    // not answer is SessionSilent. An accessibility address is Silent in all of these cases, and
    // it is probed even when there is no session bus.
    const Case cases[] = {
        {"no bus at all", std::nullopt, std::nullopt, false, AccessibilityBus::Unused},
        {"a session bus without accessibility", live, std::nullopt, false, AccessibilityBus::Unused},
        {"a session bus nobody listens on", "unix:path=/nonexistent/bus", std::nullopt, false, AccessibilityBus::Unused},
        {"a session bus with a bad escape", "unix:path=/run/user/0/bus%ZZ", std::nullopt, false,
         AccessibilityBus::SessionSilent},
        {"a session bus to start as a program", "unixexec:path=/bin/cat", std::nullopt, false,
         AccessibilityBus::SessionSilent},
        {"a stopped session bus", live, std::nullopt, true, AccessibilityBus::SessionSilent},
        {"an accessibility bus with a bad escape", live, "unix:path=/x%.5", false, AccessibilityBus::Silent},
        {"an accessibility bus that answers", live, live, false, AccessibilityBus::Answers},
        {"an accessibility bus nobody listens on", live, "unix:path=/nonexistent/bus", false, AccessibilityBus::Silent},
        {"a stopped accessibility bus, no session bus", std::nullopt, live, true, AccessibilityBus::Silent},
    };
    for (const Case& c : cases) {
        // goWithoutSilentBuses changed the variables in the case before, so each case starts from
        // none.
        clear();
        if (c.session)
            set("DBUS_SESSION_BUS_ADDRESS", *c.session);
        if (c.a11y)
            set("AT_SPI_BUS_ADDRESS", *c.a11y);
        if (c.stopped)
            bus.stop();
        const AccessibilityBus found = probe();
        // Resumed right after the probe, so that the next case finds a bus that answers.
        bus.resume();
        EXPECT_EQ(found, c.found) << c.name;

        // What Qt is left with: a bus that refuses at once in place of a
        // silent one, and the line that says so.
        const char* line = platform::goWithoutSilentBuses(found);
        // Kept here means kept from Qt. A silent session bus takes the accessibility bus with it,
        // so SessionSilent replaces both addresses, Silent only the second, and the other results
        // leave both as the case set them.
        const bool sessionKept = found == AccessibilityBus::SessionSilent;
        const bool a11yKept = sessionKept || found == AccessibilityBus::Silent;
        // /dev/null is no folder, so nothing can listen below it and a connection fails at once
        // instead of waiting.
        EXPECT_EQ(get("DBUS_SESSION_BUS_ADDRESS"),
                  sessionKept ? "unix:path=/dev/null/no-session-bus" : c.session.value_or("(unset)"))
            << c.name;
        EXPECT_EQ(get("AT_SPI_BUS_ADDRESS"),
                  a11yKept ? "unix:path=/dev/null/no-accessibility-bus" : c.a11y.value_or("(unset)"))
            << c.name;
        // This compares pointers, not text: goWithoutSilentBuses has to return the constant
        // itself, or null when nothing was replaced.
        EXPECT_EQ(line, sessionKept ? platform::kNoSessionBusLine
                        : a11yKept  ? platform::kNoAccessibilityLine
                                    : nullptr)
            << c.name;
    }
}

TEST_F(BusVariables, TheWordsSaidWhenTheGameGoesWithoutABus)
{
    // Without a translator installed, translate gives back its source text, so this checks the
    // words of the constant itself.
    EXPECT_STREQ(QCoreApplication::translate("CommandLine", platform::kNoAccessibilityLine).toUtf8().constData(),
                 "hoshiwatari: アクセシビリティ バスが応答しないため、今回は画面読み上げなしで続けます。");
    EXPECT_STREQ(QCoreApplication::translate("CommandLine", platform::kNoSessionBusLine).toUtf8().constData(),
                 "hoshiwatari: セッション バスが応答しないため、今回は画面読み上げなしで続けます。");
}

} // namespace
