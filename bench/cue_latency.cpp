// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The time from a change of the cue tone's pitch to the changed pitch at
// the sound server's sink: the cues are played as the game plays them
// (CuePlayer, the sound thread, the sound layer's cue stream) while the
// sink's monitor is recorded. Prints one "latency_ms" line per change, and
// the longest stretch of near silence inside the tone ("longest_gap_ms"):
// a stream that ran dry leaves one of a millisecond or more.
//
//   cue_latency SOUND_MODULE MONITOR CHANGES
//
// With --pipewire it only serves: it starts PipeWire with its PulseAudio
// service and a null sink, as the device tests do, writes the server's
// address and the sink's monitor to FILE (a line each), and keeps them
// until it is asked to end (SIGTERM, SIGINT).
//
//   cue_latency --pipewire FILE

#include "platform/sound/cue_player.h"
#include "sound_server.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <csignal>
#include <iterator>
#include <string_view>
#include <thread>

using sound_test::kMonitorRate;
using sound_test::strengthOf;

namespace {

volatile std::sig_atomic_t endAsked = 0;

int servePipeWire(const char* file)
{
    std::signal(SIGTERM, [](int) { endAsked = 1; });
    std::signal(SIGINT, [](int) { endAsked = 1; });
    sound_test::SoundServer server(sound_test::SoundServer::Kind::PipeWire);
    if (!server.failure().isEmpty()) {
        std::fprintf(stderr, "cue_latency: %s\n", qPrintable(server.failure()));
        return 1;
    }
    QFile out(QString::fromLocal8Bit(file));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cue_latency: %s cannot be written\n", file);
        return 1;
    }
    out.write((server.address() + QLatin1Char('\n') + server.monitor() + QLatin1Char('\n')).toUtf8());
    out.close();
    while (!endAsked)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0; // the server ends with its owner
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == "--pipewire")
        return servePipeWire(argv[2]);
    if (argc != 4) {
        std::fprintf(stderr, "usage: cue_latency SOUND_MODULE MONITOR CHANGES | --pipewire FILE\n");
        return 2;
    }
    const int changes = std::atoi(argv[3]);
    sound_test::MonitorRecorder recorder(QString::fromLocal8Bit(argv[2]));
    if (!recorder.connected()) {
        std::fprintf(stderr, "cue_latency: the monitor %s cannot be recorded\n", argv[2]);
        return 1;
    }
    recorder.waitForMore(kMonitorRate / 2, 10'000);

    constexpr int64_t kWindow = kMonitorRate / 100; // 10 ms
    constexpr int64_t kStep = kMonitorRate / 2000;  // judged every half millisecond
    // Each pitch at least 250 Hz from the one before: a 10 ms window tells
    // them apart.
    constexpr double kPitches[] = {330, 660, 392, 784, 440, 880, 349, 698, 262, 1046};
    platform::CuePlayer cues(QString::fromLocal8Bit(argv[1]));
    double old = kPitches[0];
    cues.setTone(old);
    const auto heard = [&](double hz) {
        return recorder.waitFor(
            [hz](const auto& s) {
                return int64_t(s.size()) > kWindow && strengthOf(s, int64_t(s.size()) - kWindow, kWindow, hz) > 0.1;
            },
            10'000);
    };
    if (!heard(old)) {
        std::fprintf(stderr, "cue_latency: the tone never came\n");
        return 1;
    }
    int failed = 0;
    for (int i = 1; i <= changes; ++i) {
        const double hz = kPitches[i % std::size(kPitches)];
        // A while on the old pitch, a different while each time.
        std::this_thread::sleep_for(std::chrono::milliseconds(80 + 13 * (i % 7)));
        const auto called = sound_test::MonitorRecorder::Clock::now();
        const int64_t from = std::max<int64_t>(0, recorder.sizeAt(called) - kWindow);
        cues.setTone(hz);
        if (!heard(hz)) {
            ++failed;
            continue;
        }
        recorder.waitForMore(kWindow, 10'000);
        // The change is where the new pitch becomes the stronger: the middle
        // of the first window in which it is.
        const auto s = recorder.samples();
        bool found = false;
        for (int64_t at = from; at + kWindow <= int64_t(s.size()) && !found; at += kStep)
            if (strengthOf(s, at, kWindow, hz) > strengthOf(s, at, kWindow, old)) {
                const auto arrived = recorder.arrivalOf(at + kWindow / 2);
                std::printf("latency_ms %.2f\n",
                            std::chrono::duration<double, std::milli>(arrived - called).count());
                found = true;
            }
        if (!found) {
            std::fprintf(stderr, "cue_latency: %.0f Hz to %.0f Hz heard, but not where it began\n", old, hz);
            ++failed;
        }
        old = hz;
    }
    // From the first tone on, the longest run of samples below a tenth of
    // its peak: a sine of these pitches passes through that in a few
    // samples only.
    const auto s = recorder.samples();
    int64_t first = 0;
    int peak = 0;
    for (int64_t i = 0; i < int64_t(s.size()); ++i)
        peak = std::max(peak, std::abs(int(s[size_t(i)])));
    while (first < int64_t(s.size()) && std::abs(int(s[size_t(first)])) < peak / 10)
        ++first;
    int64_t run = 0, longest = 0;
    for (int64_t i = first; i < int64_t(s.size()); ++i) {
        run = std::abs(int(s[size_t(i)])) < peak / 10 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    std::printf("longest_gap_ms %.2f\n", 1000.0 * double(longest) / kMonitorRate);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
