// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT

#include "sound_server.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <thread>

namespace sound_test {

namespace {

// Runs a throwaway sound server with child processes in a temporary folder, and records what its
// null sink's monitor gives out. Building a SoundServer starts the processes, polls with pactl
// until the socket answers, and only then points PULSE_SERVER at it. The recorder reads that
// variable, so the server must be built first. The recorder's thread appends each fragment to the
// samples and notes its arrival, both under one mutex, while the tests poll copies. The first
// problem in starting is kept as text in failure_ and ends the start there.
constexpr char kSink[] = "hw_device_test";

// Asks by running `pactl info`. A pactl that is missing, crashes, exits with an error or takes
// over 5 s counts as no answer.
bool answers(const QString& address)
{
    QProcess info;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), address);
    info.setProcessEnvironment(env);
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

} // namespace

SoundServer::SoundServer(Kind kind)
    : kind_(kind)
{
    if (!dir_.isValid()) {
        failure_ = QStringLiteral("no folder for the server");
        return;
    }
    if (kind_ == Kind::PulseAudio)
        startPulseAudio();
    else
        startPipeWire();
    if (!failure_.isEmpty())
        return;
    waitForAnswer();
    if (!failure_.isEmpty())
        return;
    // PulseAudio gets its sink from the startup script. PipeWire gets it here, over the PulseAudio
    // protocol, so its service must already answer. The sink must exist before it can be made the
    // default.
    if (kind_ == Kind::PipeWire && !pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                           QStringLiteral("sink_name=%1").arg(QLatin1String(kSink)),
                                           QStringLiteral("rate=%1").arg(kMonitorRate), QStringLiteral("channels=2")})) {
        failure_ = QStringLiteral("PipeWire made no null sink");
        return;
    }
    if (kind_ == Kind::PipeWire && !pactl({QStringLiteral("set-default-sink"), QLatin1String(kSink)})) {
        failure_ = QStringLiteral("PipeWire took no default sink");
        return;
    }
    // Last, so that a failed start leaves this process's environment as it was.
    qputenv("PULSE_SERVER", address().toUtf8());
}

// The deadline is looked at between attempts, and one attempt may itself take 5 s, so the wait can
// run somewhat past 15 s.
void SoundServer::waitForAnswer()
{
    const QDeadlineTimer deadline(15000);
    while (!answers(address())) {
        if (server_.state() != QProcess::Running || deadline.hasExpired()) {
            failure_ = QStringLiteral("the sound server did not answer");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Also called by restart(), so it writes the script anew and uses the same folder each time, which
// keeps the address unchanged.
void SoundServer::startPulseAudio()
{
    const QString base = dir_.path();
    QFile script(base + QStringLiteral("/server.pa"));
    if (!script.open(QIODevice::WriteOnly)) {
        failure_ = QStringLiteral("no server script");
        return;
    }
    // %1 stands twice and both places take the sink's name; %2 becomes 48000 and %3 the folder.
    // The socket path must match what address() returns for PulseAudio.
    script.write(QStringLiteral("load-module module-null-sink sink_name=%1 rate=%2 channels=2\n"
                                "load-module module-native-protocol-unix socket=%3/native auth-anonymous=1\n"
                                "set-default-sink %1\n")
                     .arg(QLatin1String(kSink))
                     .arg(kMonitorRate)
                     .arg(base)
                     .toUtf8());
    script.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), base);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base);
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), base);
    env.insert(QStringLiteral("PULSE_STATE_PATH"), base);
    // On a restart this process already has PULSE_SERVER set to the server's own address; the new
    // server must not inherit it.
    env.remove(QStringLiteral("PULSE_SERVER"));
    server_.setProcessEnvironment(env);
    // Output goes to files, not pipes: nobody here reads a pipe, and a full one would block the
    // server.
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.setStandardErrorFile(base + QStringLiteral("/server.log"));
    server_.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(), QStringLiteral("--daemonize=no"),
                   QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                   QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr")});
    // Started means only that the program runs; whether its socket works is left to
    // waitForAnswer().
    if (!server_.waitForStarted(10000))
        failure_ = QStringLiteral("pulseaudio cannot be started: ") + server_.errorString();
}

// PipeWire, its session manager and its PulseAudio service, each with this
// folder for its runtime, home, configuration and state, on a session bus
// of their own: nothing of the machine's is used or changed.
void SoundServer::startPipeWire()
{
    const QString base = dir_.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "PIPEWIRE_RUNTIME_DIR"})
        env.insert(QLatin1String(name), base);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), base + QStringLiteral("/state"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), base + QStringLiteral("/data"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + base + QStringLiteral("/bus"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("PIPEWIRE_REMOTE"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!startHelper(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                      QStringLiteral("--address=unix:path=") + base + QStringLiteral("/bus")},
                     env)) {
        failure_ = QStringLiteral("no session bus for PipeWire (dbus-daemon)");
        return;
    }
    // The bus makes its socket some time after the process starts, and the next processes need it.
    // Running out of time is no failure here: the start goes on, and waitForAnswer() judges the
    // outcome.
    const QDeadlineTimer busUp(10000);
    while (!QFile::exists(base + QStringLiteral("/bus")) && !busUp.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!startHelper(QStringLiteral("pipewire"), {}, env)) {
        failure_ = QStringLiteral("pipewire cannot be started");
        return;
    }
    // The same wait for PipeWire's own socket, which the session manager and the PulseAudio
    // service connect to.
    const QDeadlineTimer coreUp(10000);
    while (!QFile::exists(base + QStringLiteral("/pipewire-0")) && !coreUp.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!startHelper(QStringLiteral("wireplumber"), {}, env)) {
        failure_ = QStringLiteral("wireplumber cannot be started");
        return;
    }
    // The PulseAudio service becomes server_, so freeze(), thaw() and kill() act on it alone,
    // while the helpers run on.
    server_.setProcessEnvironment(env);
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.setStandardErrorFile(base + QStringLiteral("/server.log"));
    server_.start(QStringLiteral("pipewire-pulse"), {});
    if (!server_.waitForStarted(10000))
        failure_ = QStringLiteral("pipewire-pulse cannot be started: ") + server_.errorString();
}

// A helper joins helpers_ only once started, so the list holds them in starting order, which the
// destructor walks backwards.
bool SoundServer::startHelper(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    auto helper = std::make_unique<QProcess>();
    helper->setProcessEnvironment(env);
    helper->setStandardOutputFile(QProcess::nullDevice());
    helper->setStandardErrorFile(dir_.path() + QStringLiteral("/") + program + QStringLiteral(".log"));
    helper->start(program, arguments);
    if (!helper->waitForStarted(10000))
        return false;
    helpers_.push_back(std::move(helper));
    return true;
}

// The address is passed explicitly because the constructor calls this before it sets PULSE_SERVER.
bool SoundServer::pactl(const QStringList& arguments) const
{
    QProcess command;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), address());
    command.setProcessEnvironment(env);
    command.start(QStringLiteral("pactl"), arguments);
    return command.waitForFinished(5000) && command.exitStatus() == QProcess::NormalExit && command.exitCode() == 0;
}

namespace {

// Asks politely first, then kills after 5 s, so ending one process takes at most about 10 s.
void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

SoundServer::~SoundServer()
{
    // A process stopped by freeze() would not act on the request to terminate. The check matters:
    // without a running process processId() is 0, and a signal sent to 0 goes to this process's
    // whole group.
    if (server_.state() == QProcess::Running)
        thaw();
    end(server_);
    // Clients before what they depend on: wireplumber, then pipewire, then the bus.
    for (auto it = helpers_.rbegin(); it != helpers_.rend(); ++it)
        end(**it);
}

QString SoundServer::address() const
{
    return QStringLiteral("unix:") + dir_.path() +
           (kind_ == Kind::PulseAudio ? QStringLiteral("/native") : QStringLiteral("/pulse/native"));
}

QString SoundServer::monitor() const
{
    return QLatin1String(kSink) + QStringLiteral(".monitor");
}

// Empty when pactl cannot run.
QString SoundServer::sinkInputs() const
{
    QProcess list;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), address());
    list.setProcessEnvironment(env);
    list.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    list.waitForFinished(5000);
    return QString::fromUtf8(list.readAllStandardOutput());
}

// The process must be running. Its socket and connections stay open, but nothing is answered until
// thaw().
void SoundServer::freeze()
{
    ::kill(pid_t(server_.processId()), SIGSTOP);
}

void SoundServer::thaw()
{
    ::kill(pid_t(server_.processId()), SIGCONT);
}

void SoundServer::kill()
{
    thaw();
    server_.kill();
    // Waiting collects the dead process, so that restart() can start server_ again.
    server_.waitForFinished(5000);
}

// With PipeWire the service is still killed, and failure() then tells why it was not started
// again.
void SoundServer::restart()
{
    kill();
    if (kind_ != Kind::PulseAudio) {
        failure_ = QStringLiteral("only PulseAudio is started again");
        return;
    }
    // A killed server has no chance to remove its socket file.
    QFile::remove(dir_.path() + QStringLiteral("/native"));
    startPulseAudio();
    if (failure_.isEmpty())
        waitForAnswer();
}

// ------------------------------------------------------------ the recorder

MonitorRecorder::MonitorRecorder(const QString& monitor, int fragmentMs)
{
    // The name is captured by value, as the thread outlives the constructor's argument.
    thread_ = std::thread([this, monitor, fragmentMs] { run(monitor, fragmentMs); });
    // Connected (or refused) before the test goes on.
    const QDeadlineTimer deadline(15000);
    while (!connected_ && !stop_ && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The thread sees stop_ only after its current read returns, so the join needs a server that still
// delivers or a connection that has ended. The fixture therefore deletes the recorder before the
// server.
MonitorRecorder::~MonitorRecorder()
{
    stop_ = true;
    thread_.join();
}

void MonitorRecorder::run(const QString& monitor, int fragmentMs)
{
    pa_sample_spec monitorFormat;
    monitorFormat.format = PA_SAMPLE_S16LE;
    monitorFormat.rate = kMonitorRate;
    monitorFormat.channels = 1;
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    // In bytes: 5 ms of mono 16-bit samples at 48000 Hz are 480 bytes, or 240 samples; 30 ms are
    // 2880 bytes. The fields at -1 leave the choice to the server.
    attr.fragsize = uint32_t(pa_usec_to_bytes(pa_usec_t(fragmentMs) * 1000, &monitorFormat));
    const QByteArray server = qgetenv("PULSE_SERVER");
    int error = 0;
    pa_simple* in = pa_simple_new(server.constData(), "sound test", PA_STREAM_RECORD, monitor.toUtf8().constData(),
                                  "monitor", &monitorFormat, nullptr, &attr, &error);
    if (!in) {
        // Releases the constructor from its wait; connected() stays false.
        stop_ = true;
        return;
    }
    connected_ = true;
    std::vector<int16_t> fragment(size_t(kMonitorRate * fragmentMs / 1000));
    while (!stop_) {
        // Blocks until the whole fragment is filled. An error, such as a killed server, ends the
        // recording for good; there is no reconnecting.
        if (pa_simple_read(in, fragment.data(), fragment.size() * sizeof(int16_t), &error) < 0)
            break;
        // Taken before the lock, so that a reader copying the samples does not delay the noted
        // time.
        const auto now = Clock::now();
        std::lock_guard locked(lock_);
        samples_.insert(samples_.end(), fragment.begin(), fragment.end());
        arrivals_.push_back({int64_t(samples_.size()), now});
    }
    pa_simple_free(in);
}

int64_t MonitorRecorder::size() const
{
    std::lock_guard locked(lock_);
    return int64_t(samples_.size());
}

// A copy, so callers can measure it while the recording goes on.
std::vector<int16_t> MonitorRecorder::samples() const
{
    std::lock_guard locked(lock_);
    return samples_;
}

// Each end is exclusive: with ends 240 and 480, sample 239 came with the first fragment and sample
// 240 with the second. A sample not yet recorded gives the latest possible time.
MonitorRecorder::Clock::time_point MonitorRecorder::arrivalOf(int64_t index) const
{
    std::lock_guard locked(lock_);
    for (const Arrival& a : arrivals_)
        if (a.end > index)
            return a.at;
    return Clock::time_point::max();
}

// Arrivals are in time order, so the search stops at the first later one. Before the first arrival
// the result is 0.
int64_t MonitorRecorder::sizeAt(Clock::time_point moment) const
{
    std::lock_guard locked(lock_);
    int64_t size = 0;
    for (const Arrival& a : arrivals_) {
        if (a.at > moment)
            break;
        size = a.end;
    }
    return size;
}

// Tests the condition before the deadline, so it is asked at least once. Every round copies the
// whole recording, which grows by 96,000 bytes a second; waitForTail() avoids that.
bool MonitorRecorder::waitFor(const std::function<bool(const std::vector<int16_t>&)>& condition,
                              int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (condition(samples()))
            return true;
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool MonitorRecorder::waitForTail(int64_t count, const std::function<bool(const std::vector<int16_t>&)>& condition,
                                  int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    std::vector<int16_t> tail;
    for (;;) {
        {
            std::lock_guard locked(lock_);
            // Clamped so as not to reach before the beginning: with 240 samples recorded and 960
            // wanted, the tail is all 240.
            const auto from = samples_.end() - std::min<int64_t>(count, int64_t(samples_.size()));
            tail.assign(from, samples_.end());
        }
        // Asked outside the lock, so the condition may take its time, or call the recorder,
        // without blocking the recording thread.
        if (condition(tail))
            return true;
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool MonitorRecorder::waitForMore(int64_t count, int timeoutMs) const
{
    // The goal is fixed on entry: 12,000 more at a size of 50,000 waits for 62,000. If the
    // recording has ended, the wait runs to its timeout and gives false.
    const int64_t until = size() + count;
    return waitFor([until](const std::vector<int16_t>& s) { return int64_t(s.size()) >= until; }, timeoutMs);
}

} // namespace sound_test
