// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// A private PulseAudio server with one null sink, reachable only at a
// socket of its own, and a recorder of the sink's monitor: what the sound
// layer really hands a sound device, heard without speakers.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sound_test {

// The monitor is recorded as mono 16-bit samples at this rate.
inline constexpr int kMonitorRate = 48000;

class SoundServer {
public:
    // Starts the server and points PULSE_SERVER of this process at it.
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Empty when the server runs; else why it could not start.
    const QString& failure() const { return failure_; }
    QString address() const;
    QString monitor() const;

    // Stops (SIGSTOP) and continues (SIGCONT) the server's process.
    void freeze();
    void thaw();
    void kill();

private:
    QTemporaryDir dir_;
    QProcess server_;
    QString failure_;
};

// Records the monitor of the server's sink on a thread of its own, from
// construction to destruction.
class MonitorRecorder {
public:
    using Clock = std::chrono::steady_clock;

    // fragmentMs: how much the server hands over at a time.
    explicit MonitorRecorder(const QString& monitor, int fragmentMs = 5);
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    bool connected() const { return connected_; }
    // Samples recorded so far.
    int64_t size() const;
    std::vector<int16_t> samples() const;
    // The moment the sample at `index` arrived here (its fragment's arrival).
    Clock::time_point arrivalOf(int64_t index) const;
    // The recording's length at a moment: the samples that had arrived by then.
    int64_t sizeAt(Clock::time_point moment) const;

    // Waits until `condition` (given the samples so far) holds, for at most
    // timeoutMs; true when it did.
    bool waitFor(const std::function<bool(const std::vector<int16_t>&)>& condition, int timeoutMs) const;
    // Waits until `count` samples more than now have been recorded.
    bool waitForMore(int64_t count, int timeoutMs) const;

private:
    void run(const QString& monitor, int fragmentMs);

    struct Arrival {
        int64_t end;
        Clock::time_point at;
    };
    mutable std::mutex lock_;
    std::vector<int16_t> samples_;
    std::vector<Arrival> arrivals_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::thread thread_;
};

// The strength of `hz` in samples [from, from + count) of a recording at
// kMonitorRate (Goertzel), relative to a full-scale sine: 1 for a sine of
// that pitch at full scale, near 0 for silence or other pitches.
double strengthOf(const std::vector<int16_t>& samples, int64_t from, int64_t count, double hz);

// The root mean square of samples [from, from + count), full scale 1.
double levelOf(const std::vector<int16_t>& samples, int64_t from, int64_t count);

// The frequency of the loudest peak between loHz and hiHz in samples
// [from, from + count), in steps of 1 Hz.
double pitchOf(const std::vector<int16_t>& samples, int64_t from, int64_t count, double loHz, double hiHz);

} // namespace sound_test
