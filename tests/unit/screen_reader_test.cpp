// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Whether a screen reader runs, as the accessibility bus tells it: a
// private D-Bus daemon with a stand-in for the bus's status object, whose
// answer and changes the watch must follow, and which may never answer.

#include "platform/bus/screen_reader.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The status object of the accessibility bus: answers Get for
// ScreenReaderEnabled, or keeps the question unanswered.
class StatusObject final : public QDBusVirtualObject {
public:
    bool screenReader = false;
    bool answers = true;
    int asked = 0;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != kProperties || message.member() != QStringLiteral("Get"))
            return false;
        ++asked;
        if (!answers) {
            message.setDelayedReply(true);   // and never sent
            return true;
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(screenReader))));
        return true;
    }
};

struct ScreenReaderBus : ::testing::Test {
    void SetUp() override
    {
        // A session bus with nothing to start on demand: the desktop's own
        // accessibility bus must not answer in the stand-in's place.
        ASSERT_TRUE(config.open());
        config.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        config.close();
        daemon.start(QStringLiteral("dbus-daemon"),
                     {"--config-file=" + config.fileName(), "--nofork", "--print-address"});
        ASSERT_TRUE(daemon.waitForStarted(10'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 10'000));
        daemonAddress = QString::fromUtf8(daemon.readLine()).trimmed();
        service.emplace(QDBusConnection::connectToBus(daemonAddress, QStringLiteral("a11y-service")));
        game.emplace(QDBusConnection::connectToBus(daemonAddress, QStringLiteral("a11y-game")));
        ASSERT_TRUE(service->isConnected());
        ASSERT_TRUE(game->isConnected());
    }
    void TearDown() override
    {
        service.reset();
        game.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("a11y-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("a11y-game"));
        daemon.kill();
        daemon.waitForFinished(10'000);
    }
    void offer()
    {
        ASSERT_TRUE(service->registerVirtualObject(kPath, &status));
        ASSERT_TRUE(service->registerService(QStringLiteral("org.a11y.Bus")));
    }
    // The status object announces a change, as a screen reader's start or end makes it.
    void announce(const QString& interface, const QVariantMap& changed, const QStringList& invalidated = {})
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
        signal << interface << changed << invalidated;
        ASSERT_TRUE(service->send(signal));
    }
    // Waits until the watch has been told `count` answers in all.
    bool told(size_t count) { return QTest::qWaitFor([&] { return answers.size() >= count; }, 10'000); }
    // A question sent after everything before it has been handled: when
    // it comes back, nothing sent earlier is still on its way.
    void settle()
    {
        QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus.Peer"),
                                                           QStringLiteral("Ping"));
        QDBusPendingCallWatcher back(game->asyncCall(ping));
        ASSERT_TRUE(QTest::qWaitFor([&] { return back.isFinished(); }, 10'000));
        QCoreApplication::processEvents();
    }

    QTemporaryFile config;
    QProcess daemon;
    QString daemonAddress;
    std::optional<QDBusConnection> service, game;
    StatusObject status;
    std::vector<bool> answers;
};

} // namespace

TEST_F(ScreenReaderBus, TheFirstAnswerAndEveryChangeAreFollowed)
{
    status.screenReader = true;
    offer();
    platform::ScreenReaderWatch watch(*game, [&](bool runs) { answers.push_back(runs); });
    ASSERT_TRUE(told(1));
    EXPECT_EQ(answers, std::vector<bool>{true});

    announce(kStatus, {{QStringLiteral("ScreenReaderEnabled"), false}});
    ASSERT_TRUE(told(2));
    // Another interface's change, and another property's, are not the screen reader's.
    announce(QStringLiteral("org.a11y.Other"), {{QStringLiteral("ScreenReaderEnabled"), true}});
    announce(kStatus, {{QStringLiteral("IsEnabled"), true}});
    announce(kStatus, {{QStringLiteral("ScreenReaderEnabled"), true}});
    ASSERT_TRUE(told(3));
    // A change announced without its value is asked for.
    status.screenReader = false;
    announce(kStatus, {}, {QStringLiteral("ScreenReaderEnabled")});
    ASSERT_TRUE(told(4));
    settle();
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(status.asked, 2);
}

TEST_F(ScreenReaderBus, ABusThatNeverAnswersHoldsNothingUpAndItsLaterChangeIsFollowed)
{
    status.answers = false;
    offer();
    platform::ScreenReaderWatch watch(*game, [&](bool runs) { answers.push_back(runs); });
    // The question is out, and the game goes on without its answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status.asked == 1; }, 10'000));
    settle();
    EXPECT_TRUE(answers.empty());
    announce(kStatus, {{QStringLiteral("ScreenReaderEnabled"), true}});
    ASSERT_TRUE(told(1));
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(ScreenReaderBus, NoAccessibilityBusMeansNoScreenReaderUntilOneAppears)
{
    platform::ScreenReaderWatch watch(*game, [&](bool runs) { answers.push_back(runs); });
    settle();
    EXPECT_TRUE(answers.empty()) << "the question fails: no answer is told";
    status.screenReader = true;
    offer();
    announce(kStatus, {{QStringLiteral("ScreenReaderEnabled"), true}});
    ASSERT_TRUE(told(1));
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(ScreenReaderBus, ABusIsAskedWhetherItAnswersAtAllWithinALimit)
{
    const QByteArray live = daemonAddress.toUtf8();
    ASSERT_FALSE(live.isEmpty());
    struct Case {
        const char* name;
        QByteArray address;
        bool answers;
    };
    const Case cases[] = {
        {"a bus that runs", live, true},
        {"a socket nobody listens on", "unix:path=/nonexistent/bus", false},
        {"an abstract socket nobody listens on", "unix:abstract=/hw-no-such-bus", false},
        {"no address", "", false},
        {"an address that is no unix socket: left to the connection", "tcp:host=localhost,port=1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::busAnswers(c.address, 2000), c.answers) << c.name;
    // Stopped, it takes the connection and never answers.
    ::kill(pid_t(daemon.processId()), SIGSTOP);
    const bool stopped = platform::busAnswers(live, 200);
    ::kill(pid_t(daemon.processId()), SIGCONT);
    EXPECT_FALSE(stopped) << "a stopped bus";
}

TEST_F(ScreenReaderBus, TheSessionBusIsFollowedOnlyOnceItAnswers)
{
    status.screenReader = true;
    offer();
    qputenv("DBUS_SESSION_BUS_ADDRESS", daemonAddress.toUtf8());
    {
        // Stopped: the watch is made at once and tells nothing.
        ::kill(pid_t(daemon.processId()), SIGSTOP);
        auto watch = platform::ScreenReaderWatch::onSessionBus([&](bool runs) { answers.push_back(runs); });
        QCoreApplication::processEvents();
        watch.reset();   // its question is over within its limit
        ::kill(pid_t(daemon.processId()), SIGCONT);
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(status.asked, 0);
    }
    auto watch = platform::ScreenReaderWatch::onSessionBus([&](bool runs) { answers.push_back(runs); });
    ASSERT_TRUE(told(1));
    EXPECT_EQ(answers, std::vector<bool>{true});
    announce(kStatus, {{QStringLiteral("ScreenReaderEnabled"), false}});
    ASSERT_TRUE(told(2));
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}
