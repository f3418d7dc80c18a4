// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// A D-Bus daemon of the test's own, with nothing to start on demand: the
// desktop's own services must not answer in a stand-in's place. It can be
// stopped (SIGSTOP) as a bus that has hung: it takes connections then and
// never answers.

#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <future>
#include <optional>

namespace testing_support {

class PrivateBus {
public:
    // Starts the daemon; false when it did not say where it listens.
    bool start()
    {
        if (!config_.open())
            return false;
        config_.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                      "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        config_.close();
        daemon_.start(QStringLiteral("dbus-daemon"), {"--config-file=" + config_.fileName(), "--nofork", "--print-address"});
        if (!daemon_.waitForStarted(10'000) || !QTest::qWaitFor([&] { return daemon_.canReadLine(); }, 10'000))
            return false;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        return !address_.isEmpty();
    }
    ~PrivateBus()
    {
        resume();
        daemon_.kill();
        daemon_.waitForFinished(10'000);
    }
    const QString& address() const { return address_; }
    void stop()
    {
        ::kill(pid_t(daemon_.processId()), SIGSTOP);
        stopped_ = true;
    }
    void resume()
    {
        if (stopped_)
            ::kill(pid_t(daemon_.processId()), SIGCONT);
        stopped_ = false;
    }

private:
    QTemporaryFile config_;
    QProcess daemon_;
    QString address_;
    bool stopped_ = false;
};

// The value of `question`, asked on a thread of its own while the event
// loop runs (the stand-ins on the bus answer from it); nullopt when it has
// not come within ten seconds.
template <typename T>
std::optional<T> askAside(std::function<T()> question)
{
    auto asked = std::async(std::launch::async, std::move(question));
    if (!QTest::qWaitFor([&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10'000))
        return std::nullopt;
    return asked.get();
}

} // namespace testing_support
