// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Plays a tune through TunePlayer the way the game does (open, play, and at
// the tune's length prev + play again) and prints how long each command
// took on the calling thread and how long the sound thread needed for it.
//
//   sound_driver [--make-tone FILE SECONDS] [--loops N] [--stop-resume]
//                [--play-ms MS] FILE
//
// --make-tone writes a 440 Hz tone (16-bit stereo 44.1 kHz) to FILE first;
// --play-ms closes after MS instead of after N rounds of the tune.

#include "platform/sound/tune_data.h"
#include "platform/sound/tune_player.h"
#include "wave_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

double timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int loops = 1;
    bool stopResume = false;
    int playMs = -1;
    QString file;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--make-tone") && args.size() >= 2) {
            const QString path = args.takeFirst();
            const double seconds = args.takeFirst().toDouble();
            const sound_test::WaveSpec format{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, int64_t(seconds * 44100)};
            if (!sound_test::writeWave(path, format, [](int64_t i, int) {
                    return 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(i) / 44100.0));
                })) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 2;
            }
        } else if (a == QLatin1String("--loops") && !args.isEmpty()) {
            loops = args.takeFirst().toInt();
        } else if (a == QLatin1String("--play-ms") && !args.isEmpty()) {
            playMs = args.takeFirst().toInt();
        } else if (a == QLatin1String("--stop-resume")) {
            stopResume = true;
        } else {
            file = a;
        }
    }

    platform::TunePlayer player(QStringLiteral(HW_SOUND_MODULE));
    player.setFileName(file);
    const double openMs = timed([&] { player.command(QStringLiteral("open")); });
    const int32_t length = player.length();
    std::printf("open: %.3f ms, length %d ms\n", openMs, length);

    const double firstPlayMs = timed([&] { player.command(QStringLiteral("play")); });
    QElapsedTimer threadTimer;
    threadTimer.start();
    const bool answered = platform::sound::waitForSoundThread(10'000);
    std::printf("first play: %.3f ms on the calling thread, sound thread done after %.3f ms (%s)\n", firstPlayMs,
                msSince(threadTimer), answered ? "answered" : "no answer");

    int played = 1;
    QTimer loop;
    loop.setTimerType(Qt::PreciseTimer);
    loop.setInterval(length > 0 ? length : 100);
    const std::function<void()> round = [&] {
        if (played >= loops) {
            const double closeMs = timed([&] { player.command(QStringLiteral("close")); });
            std::printf("close: %.3f ms\n", closeMs);
            loop.stop();
            QTimer::singleShot(300, &app, &QCoreApplication::quit);
            return;
        }
        ++played;
        const double ms = timed([&] {
            player.command(QStringLiteral("prev"));
            player.command(QStringLiteral("play"));
        });
        std::printf("prev + play: %.3f ms\n", ms);
    };
    QObject::connect(&loop, &QTimer::timeout, round);
    if (stopResume) {
        // Half way through the first round: stop for half a second, then go on.
        QTimer::singleShot(length / 2, Qt::PreciseTimer, &app, [&] {
            loop.stop();
            player.command(QStringLiteral("stop"));
            QTimer::singleShot(500, &app, [&] {
                player.command(QStringLiteral("play"));
                QTimer::singleShot(length - length / 2, Qt::PreciseTimer, &app, [&] {
                    round();
                    loop.start();
                });
            });
        });
    }
    if (playMs >= 0)
        QTimer::singleShot(playMs, &app, [&] {
            played = loops;
            round();
        });
    else
        loop.start();
    const int rc = app.exec();
    std::printf("total run: %.0f ms\n", msSince(sinceStart));
    return rc;
}
