// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Whether a screen reader runs: a private D-Bus daemon serves as the
// session bus and as the accessibility bus, with stand-ins for the bus
// launcher's status object, the registry's listeners and the applications
// behind them, which may never answer.

#include "platform/bus/screen_reader.h"
#include "private_bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// One listener of the registry: its bus name and the event it listens to.
struct Listener {
    QString bus;
    QString event;
};

} // namespace

Q_DECLARE_METATYPE(Listener)

namespace {

QDBusArgument& operator<<(QDBusArgument& out, const Listener& l)
{
    out.beginStructure();
    out << l.bus << l.event;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Listener& l)
{
    in.beginStructure();
    in >> l.bus >> l.event;
    in.endStructure();
    return in;
}

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// An object that answers the calls it has a reply for, and keeps the
// others unanswered when it is told not to answer.
class StandIn final : public QDBusVirtualObject {
public:
    // The reply's value for interface.member (for Properties.Get: for the
    // property's interface and name).
    std::function<std::optional<QVariant>(const QDBusMessage&)> reply;
    bool answers = true;
    int calls = 0;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        ++calls;
        if (!answers) {
            message.setDelayedReply(true);   // and never sent
            return true;
        }
        const std::optional<QVariant> value = reply(message);
        if (!value)
            return false;
        connection.send(message.createReply(*value));
        return true;
    }
};

// The property a Properties.Get asks for, as "interface.name".
QString asked(const QDBusMessage& m)
{
    if (m.interface() != kProperties || m.member() != QStringLiteral("Get") || m.arguments().size() != 2)
        return m.interface() + QLatin1Char('.') + m.member();
    return m.arguments()[0].toString() + QLatin1Char('.') + m.arguments()[1].toString();
}

QVariant variant(const QVariant& v)
{
    return QVariant::fromValue(QDBusVariant(v));
}

struct ScreenReaderBus : ::testing::Test {
    void SetUp() override
    {
        qDBusRegisterMetaType<Listener>();
        qDBusRegisterMetaType<QList<Listener>>();
        ASSERT_TRUE(bus.start());
        launcher.reply = [this](const QDBusMessage& m) -> std::optional<QVariant> {
            const QString what = asked(m);
            if (what == QStringLiteral("org.a11y.Status.ScreenReaderEnabled"))
                return variant(switched);
            if (what == QStringLiteral("org.a11y.Status.IsEnabled"))
                return variant(enabled);
            if (what == QStringLiteral("org.a11y.Bus.GetAddress"))
                return bus.address();   // the same daemon is the accessibility bus
            return std::nullopt;
        };
        registry.reply = [this](const QDBusMessage& m) -> std::optional<QVariant> {
            if (asked(m) != QStringLiteral("org.a11y.atspi.Registry.GetRegisteredEvents"))
                return std::nullopt;
            QList<Listener> all;
            for (const auto& [name, app] : apps)
                if (app.listening)
                    all.push_back({app.connection->baseService(), QStringLiteral("Object:StateChanged:Focused")});
            return QVariant::fromValue(all);
        };
    }
    void TearDown() override
    {
        watch.reset();
        // The stand-ins outlive the calls already on their way to them: no
        // new call is handed to one once it is unregistered, and those
        // handed already are answered here. A stand-in destroyed with a
        // call still posted to it takes its connection down with it.
        for (const auto& [name, path] : registered)
            QDBusConnection(name).unregisterObject(path);
        QCoreApplication::sendPostedEvents();
        for (const QString& name : connections)
            QDBusConnection::disconnectFromBus(name);
        QCoreApplication::sendPostedEvents();
    }
    void offer(QDBusConnection& c, const QString& path, StandIn* object)
    {
        ASSERT_TRUE(c.registerVirtualObject(path, object));
        registered.emplace_back(c.name(), path);
    }
    QDBusConnection connect(const QString& name)
    {
        connections.push_back(name);
        QDBusConnection c = QDBusConnection::connectToBus(bus.address(), name);
        EXPECT_TRUE(c.isConnected()) << name.toStdString();
        return c;
    }
    void offerLauncher()
    {
        QDBusConnection c = connect(QStringLiteral("launcher"));
        offer(c, QStringLiteral("/org/a11y/bus"), &launcher);
        ASSERT_TRUE(c.registerService(QStringLiteral("org.a11y.Bus")));
    }
    void offerRegistry()
    {
        QDBusConnection c = connect(QStringLiteral("registry"));
        offer(c, QStringLiteral("/org/a11y/atspi/registry"), &registry);
        ASSERT_TRUE(c.registerService(QStringLiteral("org.a11y.atspi.Registry")));
    }
    // An application on the accessibility bus by the name its root has,
    // listening to the registry's events.
    void start(const QString& name)
    {
        App& app = apps[name];
        app.root.reply = [name](const QDBusMessage& m) -> std::optional<QVariant> {
            if (asked(m) == QStringLiteral("org.a11y.atspi.Accessible.Name"))
                return variant(name);
            return std::nullopt;
        };
        app.connection.emplace(connect(QStringLiteral("app-") + name));
        offer(*app.connection, QStringLiteral("/org/a11y/atspi/accessible/root"), &app.root);
        app.listening = true;
    }
    // The question asked aside (the stand-ins answer from the event loop).
    std::optional<bool> runs(const QString& address)
    {
        const std::string a = address.toStdString();
        const std::optional<std::optional<bool>> answer = testing_support::askAside<std::optional<bool>>(
            [a] { return platform::screenReaderRuns(a, platform::dbus_probe::Clock::now() + std::chrono::seconds(2)); });
        EXPECT_TRUE(answer) << "the question did not end";
        return answer.value_or(std::nullopt);
    }
    void watchIt()
    {
        watch = std::make_unique<platform::ScreenReaderWatch>(
            bus.address().toStdString(), [this](bool r) { told.push_back(r); }, std::chrono::milliseconds(20));
    }
    QStringList namesOnTheBus()
    {
        const QDBusMessage reply = QDBusConnection(QStringLiteral("launcher")).call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames")));
        QStringList names = reply.arguments().value(0).toStringList();
        names.sort();
        return names;
    }
    bool toldCount(size_t count)
    {
        return QTest::qWaitFor([&] { return told.size() >= count; }, 10'000);
    }

    struct App {
        StandIn root;
        std::optional<QDBusConnection> connection;
        bool listening = false;
    };
    testing_support::PrivateBus bus;
    StandIn launcher, registry;
    std::map<QString, App> apps;
    std::vector<QString> connections;
    std::vector<std::pair<QString, QString>> registered;   // connection, path
    bool switched = false, enabled = false;
    std::unique_ptr<platform::ScreenReaderWatch> watch;
    std::vector<bool> told;
};

TEST_F(ScreenReaderBus, AScreenReaderIsKnownBySwitchOrByItsNameAmongTheListeners)
{
    offerLauncher();
    offerRegistry();
    start(QStringLiteral("orca"));
    start(QStringLiteral("accerciser"));
    struct Case {
        const char* name;
        bool switched, enabled;
        std::vector<QString> listening;
        bool runs;
    };
    const Case cases[] = {
        {"switched on by the desktop", true, true, {}, true},
        {"the switch alone", true, false, {}, true},
        {"started plainly: accessibility on, orca listening", false, true, {QStringLiteral("orca")}, true},
        {"orca among other listeners", false, true, {QStringLiteral("accerciser"), QStringLiteral("orca")}, true},
        {"another program listening", false, true, {QStringLiteral("accerciser")}, false},
        {"accessibility on, nobody listening", false, true, {}, false},
        {"accessibility off", false, false, {QStringLiteral("orca")}, false},
    };
    for (const Case& c : cases) {
        switched = c.switched;
        enabled = c.enabled;
        for (auto& [name, app] : apps)
            app.listening = std::find(c.listening.begin(), c.listening.end(), name) != c.listening.end();
        EXPECT_EQ(runs(bus.address()), std::optional<bool>(c.runs)) << c.name;
    }
}

TEST_F(ScreenReaderBus, NoBusOrNoLauncherIsNoScreenReaderAndASilentOneNoAnswer)
{
    EXPECT_EQ(runs(QStringLiteral("unix:path=/nonexistent/bus")), std::optional<bool>(false)) << "no session bus";
    EXPECT_EQ(runs(QString()), std::optional<bool>(false)) << "no address";
    EXPECT_EQ(runs(bus.address()), std::optional<bool>(false)) << "no launcher";
    enabled = true;
    offerLauncher();
    EXPECT_EQ(runs(bus.address()), std::optional<bool>(false)) << "an accessibility bus without a registry";
    launcher.answers = false;
    EXPECT_EQ(runs(bus.address()), std::nullopt) << "a launcher that never answers";
}

TEST_F(ScreenReaderBus, TheWatchTellsTheFirstAnswerAndEveryChangeEitherWay)
{
    enabled = true;
    offerLauncher();
    offerRegistry();
    start(QStringLiteral("orca"));
    watchIt();
    ASSERT_TRUE(toldCount(1));
    // Orca ends: the registry forgets its listeners.
    apps[QStringLiteral("orca")].listening = false;
    ASSERT_TRUE(toldCount(2));
    // The desktop's switch.
    switched = true;
    ASSERT_TRUE(toldCount(3));
    switched = false;
    ASSERT_TRUE(toldCount(4));
    // Asked again and again with nothing changed: nothing more is told,
    // and on the same connections (each new one would be announced to
    // every program on the bus).
    const QStringList names = namesOnTheBus();
    const int asked = launcher.calls;
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.calls >= asked + 9; }, 10'000));
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(namesOnTheBus(), names);
}

TEST_F(ScreenReaderBus, AStoppedBusHoldsNothingUpAndTellsNothing)
{
    switched = true;
    offerLauncher();
    bus.stop();
    watchIt();
    // The event loop goes on while the question waits on the bus.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return turned; }, 10'000));
    watch.reset();
    bus.resume();
    EXPECT_TRUE(told.empty());
    // Once it answers again, a new watch hears it.
    watchIt();
    ASSERT_TRUE(toldCount(1));
    EXPECT_EQ(told, std::vector<bool>{true});
}

} // namespace
