// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The tune's stream and the cues' stand on one connection to the sound
// server: the server sees one client of the game holding both. Killed and
// started again, the server gets both back on one new connection, brought
// by the cues' next calls, the game going on meanwhile.

#include "platform/sound/cue_output.h"
#include "platform/sound/tune_data.h"
#include "platform/sound/tune_output.h"
#include "device_fixture.h"
#include "sound_server.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

using sound_test::kMonitorRate;
using sound_test::kWaitMs;
using sound_test::SoundServer;

namespace {

// Two seconds of a quiet 440 Hz tone, mono.
std::shared_ptr<const platform::sound::Pcm> aTune()
{
    auto pcm = std::make_shared<platform::sound::Pcm>();
    pcm->channels = 1;
    pcm->sampleRate = kMonitorRate;
    pcm->samples.resize(2 * kMonitorRate * qsizetype(sizeof(int16_t)));
    auto* out = reinterpret_cast<int16_t*>(pcm->samples.data());
    for (int i = 0; i < 2 * kMonitorRate; ++i)
        out[i] = int16_t(std::lround(8000 * std::sin(2 * M_PI * 440 * i / kMonitorRate)));
    return pcm;
}

// What the server lists of the game's streams: their roles, and the
// clients (connections) that hold them.
struct Streams {
    bool tune = false;
    bool cues = false;
    QSet<QString> clients;
};

Streams streamsAt(const SoundServer& server)
{
    Streams found;
    QString client;
    for (const QString& line : server.sinkInputs().split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (l.startsWith(QLatin1String("Client:")))
            client = l.mid(7).trimmed();
        if (l == QLatin1String("media.role = \"game\"")) {
            found.tune = true;
            found.clients.insert(client);
        } else if (l == QLatin1String("media.role = \"a11y\"")) {
            found.cues = true;
            found.clients.insert(client);
        }
    }
    return found;
}

// Waits until the server lists both streams; `call` is made every 100 ms
// meanwhile.
Streams bothStreams(const SoundServer& server, const std::function<void()>& call)
{
    const QDeadlineTimer deadline(kWaitMs);
    Streams now = streamsAt(server);
    while (!(now.tune && now.cues) && !deadline.hasExpired()) {
        call();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        now = streamsAt(server);
    }
    return now;
}

} // namespace

TEST(OneConnection, HoldsTheTuneAndTheCuesAndComesBackWithTheServer)
{
    SoundServer server;
    if (!server.failure().isEmpty())
        GTEST_SKIP() << qPrintable(server.failure());
    const auto tune = platform::sound::makeTuneOutput();
    tune->load(aTune());
    tune->play();
    const auto cues = platform::sound::makeCueOutput();
    cues->setTone(660);

    const Streams first = bothStreams(server, [] {});
    ASSERT_TRUE(first.tune && first.cues) << qPrintable(server.sinkInputs());
    EXPECT_EQ(first.clients.size(), 1) << "the tune and the cues each on a connection of their own:\n"
                                       << qPrintable(server.sinkInputs());

    server.restart();
    ASSERT_TRUE(server.failure().isEmpty()) << qPrintable(server.failure());
    // The game goes on calling the cues; a call a second or more after the
    // server went connects again, and the tune comes back with the cues.
    int calls = 0;
    const Streams again = bothStreams(server, [&] { cues->setTone(++calls % 2 ? 550 : 660); });
    ASSERT_TRUE(again.tune && again.cues) << "after " << calls << " calls:\n" << qPrintable(server.sinkInputs());
    EXPECT_EQ(again.clients.size(), 1) << qPrintable(server.sinkInputs());
    tune->close();
}
