// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// A private sound server with one null sink, reachable only at a socket of
// its own, and a recorder of the sink's monitor: what the sound layer really
// hands a sound device, heard without speakers. The server is PulseAudio, or
// PipeWire with its PulseAudio service (and its session manager, on a
// session bus of its own).

#include "measure.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sound_test {

// The monitor is recorded as mono 16-bit samples at this rate.
inline constexpr int kMonitorRate = 48000;

class SoundServer {
public:
    enum class Kind { PulseAudio, PipeWire };

    // Starts the server and points PULSE_SERVER of this process at it.
    explicit SoundServer(Kind kind = Kind::PulseAudio);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Empty when the server runs; else why it could not start.
    const QString& failure() const { return failure_; }
    QString address() const;
    QString monitor() const;

    // What `pactl list sink-inputs` says: the streams playing now.
    QString sinkInputs() const;

    // Stops (SIGSTOP) and continues (SIGCONT) the process the game talks
    // to; kills it; kills it and starts it again at the same address
    // (PulseAudio only), returning once it answers (failure() says why not).
    void freeze();
    void thaw();
    void kill();
    void restart();

private:
    void startPulseAudio();
    void startPipeWire();
    // Waits for the server to answer at its address.
    void waitForAnswer();
    // Starts one of PipeWire's processes beside the server; false when it
    // cannot run.
    bool startHelper(const QString& program, const QStringList& arguments, const QProcessEnvironment& env);
    // Runs pactl at the server; true when it succeeded.
    bool pactl(const QStringList& arguments) const;

    Kind kind_;
    QTemporaryDir dir_;
    QProcess server_;
    std::vector<std::unique_ptr<QProcess>> helpers_; // ended after the server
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
    // The same, given only the last `count` samples (all of them while
    // fewer have been recorded): cheap enough to ask every few ms.
    bool waitForTail(int64_t count, const std::function<bool(const std::vector<int16_t>&)>& condition,
                     int timeoutMs) const;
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

// The measures of measure.h at the monitor's rate.
inline double strengthOf(const Samples& s, int64_t from, int64_t count, double hz)
{
    return strengthOf(s, kMonitorRate, from, count, hz);
}
inline double pitchOf(const Samples& s, int64_t from, int64_t count, double loHz, double hiHz)
{
    return pitchOf(s, kMonitorRate, from, count, loHz, hiHz);
}

} // namespace sound_test
