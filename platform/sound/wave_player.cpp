// The tune player. "open" decodes the whole file into memory with libsndfile
// on the caller's thread, so the length is known when it returns. Everything
// that talks to the sound server (finding the device, opening the stream,
// feeding it) happens on one sound thread shared by all players: the game's
// event thread only posts the commands there and never waits for the server,
// which may be slow, absent, or gone.

#include "platform/sound/wave_player.h"
#include "platform/sound/pcm_source.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace platform::sound {

// ---------------------------------------------------------------- decoding

int64_t Pcm::frames() const
{
    if (channels <= 0)
        return 0;
    return samples.size() / (int64_t(channels) * int64_t(sizeof(int16_t)));
}

int32_t Pcm::lengthMs() const
{
    if (sampleRate <= 0)
        return 0;
    const int64_t ms = frames() * 1000 / sampleRate;
    return int32_t(std::min<int64_t>(ms, std::numeric_limits<int32_t>::max()));
}

namespace {

int16_t toInt16(float v)
{
    if (!std::isfinite(v))
        return v > 0 ? int16_t(32767) : v < 0 ? int16_t(-32768) : int16_t(0);
    return int16_t(std::clamp(std::lround(double(v) * 32768.0), -32768L, 32767L));
}

} // namespace

Pcm decodeFile(const QString& path)
{
    Pcm pcm;
    // Only plain files: libsndfile would block on a pipe and fails on a folder.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return pcm;

    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return pcm;
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1) {
        sf_close(file);
        return pcm;
    }
    const int64_t frameBytes = int64_t(info.channels) * int64_t(sizeof(int16_t));
    const int64_t maxFrames
        = std::min(kMaxDecodedSeconds * int64_t(info.samplerate), kMaxDecodedBytes / frameBytes);

    // Everything is read as floats in -1..1 (libsndfile's scaling of float
    // files to shorts would stretch each file to its own peak) and brought
    // to 16 bits here, clipped. The header's frame count may be a lie (a
    // cut-off file): read until the data really ends and keep what arrived.
    constexpr int64_t kChunkFrames = 16384;
    std::vector<float> chunk(size_t(kChunkFrames * info.channels));
    QByteArray samples;
    // Room for what the header promises, so the buffer does not grow by
    // doubling to twice the tune; a header that lies only costs a regrowth.
    if (info.frames > 0)
        samples.reserve(qsizetype(std::min<int64_t>(info.frames, maxFrames) * frameBytes));
    int64_t done = 0;
    while (done < maxFrames) {
        const int64_t want = std::min(kChunkFrames, maxFrames - done);
        const sf_count_t got = sf_readf_float(file, chunk.data(), want);
        if (got <= 0)
            break;
        samples.resize(qsizetype((done + got) * frameBytes));
        auto* into = reinterpret_cast<int16_t*>(samples.data() + done * frameBytes);
        for (int64_t i = 0; i < got * info.channels; ++i)
            into[i] = toInt16(chunk[size_t(i)]);
        done += got;
    }
    sf_close(file);

    samples.resize(qsizetype(done * frameBytes));
    samples.squeeze();
    if (done == 0)
        return pcm;
    pcm.samples = std::move(samples);
    pcm.channels = info.channels;
    pcm.sampleRate = info.samplerate;
    return pcm;
}

// -------------------------------------------------------------- conversion

namespace {

void putSample(char* at, QAudioFormat::SampleFormat format, float v)
{
    // v is in 16-bit units (-32768 .. 32767).
    switch (format) {
    case QAudioFormat::UInt8: {
        const auto s = uint8_t(std::clamp(std::lround(v / 256.0f) + 128, 0L, 255L));
        std::memcpy(at, &s, sizeof s);
        break;
    }
    case QAudioFormat::Int16: {
        const auto s = int16_t(std::clamp(std::lround(v), -32768L, 32767L));
        std::memcpy(at, &s, sizeof s);
        break;
    }
    case QAudioFormat::Int32: {
        const auto s = int32_t(std::clamp(std::lround(v), -32768L, 32767L) * 65536L);
        std::memcpy(at, &s, sizeof s);
        break;
    }
    case QAudioFormat::Float: {
        const float s = std::clamp(v / 32768.0f, -1.0f, 1.0f);
        std::memcpy(at, &s, sizeof s);
        break;
    }
    default:
        break;
    }
}

} // namespace

QByteArray convertPcm(const Pcm& pcm, const QAudioFormat& to)
{
    const int srcCh = pcm.channels;
    const int dstCh = to.channelCount();
    const int64_t srcRate = pcm.sampleRate;
    const int64_t dstRate = to.sampleRate();
    const auto format = to.sampleFormat();
    if (srcCh < 1 || srcRate < 1 || dstCh < 1 || dstRate < 1 || format == QAudioFormat::Unknown)
        return {};
    if (srcCh == dstCh && srcRate == dstRate && format == QAudioFormat::Int16)
        return pcm.samples;

    const int64_t srcFrames = pcm.frames();
    const int64_t dstFrames = srcFrames * dstRate / srcRate;
    const int sampleBytes = to.bytesPerSample();
    if (srcFrames == 0 || dstFrames == 0
        || dstFrames * dstCh * sampleBytes > kMaxDecodedBytes * 4)
        return {};

    const auto* in = reinterpret_cast<const int16_t*>(pcm.samples.constData());
    // One channel of the output at a source frame: a mono output mixes all
    // source channels, otherwise output channel c takes source channel
    // c mod srcCh (mono goes to every speaker, extra speakers repeat).
    auto source = [&](int64_t frame, int c) -> float {
        const int16_t* f = in + frame * srcCh;
        if (dstCh == 1 && srcCh > 1) {
            float sum = 0;
            for (int k = 0; k < srcCh; ++k)
                sum += f[k];
            return sum / float(srcCh);
        }
        return f[c % srcCh];
    };

    QByteArray out(qsizetype(dstFrames * dstCh * sampleBytes), Qt::Uninitialized);
    char* at = out.data();
    for (int64_t i = 0; i < dstFrames; ++i) {
        const int64_t f0 = i * srcRate / dstRate;
        const float frac = float(i * srcRate % dstRate) / float(dstRate);
        const int64_t f1 = std::min(f0 + 1, srcFrames - 1);
        for (int c = 0; c < dstCh; ++c) {
            const float a = source(f0, c);
            const float v = frac == 0.0f ? a : a + (source(f1, c) - a) * frac;
            putSample(at, format, v);
            at += sampleBytes;
        }
    }
    return out;
}

// -------------------------------------------------------------- the device

PcmSource::PcmSource(QByteArray bytes, int bytesPerFrame, qint64 startByte, QObject* parent)
    : QIODevice(parent)
    , data_(std::move(bytes))
    , frameBytes_(std::max(1, bytesPerFrame))
    , pos_(std::clamp<qint64>(startByte - startByte % frameBytes_, 0, data_.size()))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void PcmSource::rewind()
{
    pos_.store(0);
    emit readyRead();
}

void PcmSource::setLeadIn(qint64 bytes)
{
    leadIn_.store(std::max<qint64>(0, bytes - bytes % frameBytes_));
}

qint64 PcmSource::position() const
{
    return pos_.load();
}

qint64 PcmSource::bytesAvailable() const
{
    return size() + QIODevice::bytesAvailable();
}

qint64 PcmSource::size() const
{
    // A sequential device's size is what is left to read.
    return leadIn_.load() + std::max<qint64>(0, data_.size() - pos_.load());
}

bool PcmSource::atEnd() const
{
    return leadIn_.load() == 0 && pos_.load() >= data_.size();
}

qint64 PcmSource::readData(char* data, qint64 maxSize)
{
    const qint64 want = maxSize - maxSize % frameBytes_;
    qint64 silence = leadIn_.load();
    while (silence > 0 && want > 0) {
        const qint64 n = std::min(silence, want);
        if (leadIn_.compare_exchange_strong(silence, silence - n)) {
            std::memset(data, 0, size_t(n));
            return n;
        }
    }
    qint64 pos = pos_.load();
    for (;;) {
        const qint64 n = std::clamp<qint64>(data_.size() - pos, 0, want);
        if (n <= 0)
            return 0;
        std::memcpy(data, data_.constData() + pos, size_t(n));
        // A rewind between the load and here wins: read again from the start.
        if (pos_.compare_exchange_strong(pos, pos + n))
            return n;
    }
}

qint64 PcmSource::writeData(const char*, qint64)
{
    return -1;
}

// ------------------------------------------------------------ sound thread

namespace {

// How much sound the server holds ahead of what is heard: small, so that a
// rewind is heard soon, and plenty for a thread that does nothing else.
constexpr qint64 kBufferUs = 200'000;
// Silence at the head of a fresh stream. Once the tune has run out, the
// sink waits one period (20 ms) before it reads again after a rewind. The
// game rewinds exactly one tune length after "play", and that is only as
// long before the end of what is heard as the sound lags behind "play":
// without this lead a few milliseconds, and each round of the tune ended in
// a 10 ms hole.
constexpr qint64 kLeadInUs = 40'000;
// How long the application's exit waits for the sound thread to finish.
constexpr int kThreadStopMs = 2000;

QMutex soundThreadLock;
QThread* soundThread = nullptr;

void stopSoundThread()
{
    QThread* thread = nullptr;
    {
        QMutexLocker lock(&soundThreadLock);
        thread = std::exchange(soundThread, nullptr);
    }
    if (!thread)
        return;
    thread->quit();
    // A thread stuck inside the sound server is left behind rather than
    // holding up the exit.
    if (thread->wait(QDeadlineTimer(kThreadStopMs)))
        delete thread;
}

QThread* sharedSoundThread()
{
    QMutexLocker lock(&soundThreadLock);
    if (soundThread)
        return soundThread;
    if (!QCoreApplication::instance())
        return nullptr;
    soundThread = new QThread;
    soundThread->setObjectName(QStringLiteral("sound"));
    soundThread->start();
    qAddPostRoutine(stopSoundThread);
    return soundThread;
}

} // namespace

bool waitForSoundThread(int timeoutMs)
{
    QThread* thread = nullptr;
    {
        QMutexLocker lock(&soundThreadLock);
        thread = soundThread;
    }
    if (!thread)
        return true;
    auto done = std::make_shared<QSemaphore>();
    auto* marker = new QObject;
    marker->moveToThread(thread);
    QMetaObject::invokeMethod(
        marker, [marker, done] {
            done->release();
            marker->deleteLater();
        },
        Qt::QueuedConnection);
    return done->tryAcquire(1, timeoutMs);
}

namespace {

QAudioFormat chooseFormat(const QAudioDevice& device, const Pcm& pcm)
{
    QAudioFormat format;
    format.setSampleRate(pcm.sampleRate);
    format.setChannelCount(pcm.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(format))
        return format;
    const QAudioFormat preferred = device.preferredFormat();
    format.setSampleRate(preferred.sampleRate());
    format.setChannelCount(preferred.channelCount());
    if (device.isFormatSupported(format))
        return format;
    return preferred;
}

// Lives on the sound thread and owns the sink and the device it pulls from.
class Worker final : public QObject {
public:
    ~Worker() override { close(); }

    void load(std::shared_ptr<const Pcm> pcm)
    {
        close();
        pcm_ = std::move(pcm);
    }

    void play()
    {
        if (!pcm_ || (!sink_ && !makeSink()))
            return;
        switch (sink_->state()) {
        case QAudio::StoppedState:
            source_->setLeadIn(sourceFormat_.bytesForDuration(kLeadInUs));
            sink_->start(source_.get());
            if (sink_->state() == QAudio::StoppedState)
                dropSink(); // no server: try again at the next "play"
            break;
        case QAudio::SuspendedState:
            sink_->resume();
            break;
        default:
            break;
        }
    }

    void stop()
    {
        if (sink_ && (sink_->state() == QAudio::ActiveState || sink_->state() == QAudio::IdleState))
            sink_->suspend();
    }

    void prev()
    {
        if (!source_)
            return;
        source_->rewind();
        // A stopped stream still holds sound from the old place; drop it so
        // the next "play" starts exactly at the beginning.
        if (sink_ && sink_->state() == QAudio::SuspendedState)
            sink_->stop();
    }

    void close()
    {
        dropSink();
        source_.reset();
        pcm_.reset();
    }

private:
    bool makeSink()
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        const QAudioFormat format = chooseFormat(device, *pcm_);
        if (!format.isValid())
            return false;
        if (!source_ || format != sourceFormat_) {
            QByteArray bytes = convertPcm(*pcm_, format);
            if (bytes.isEmpty())
                return false;
            qint64 start = 0;
            if (source_) {
                const qint64 frame = source_->position() / source_->bytesPerFrame();
                start = frame * format.sampleRate() / sourceFormat_.sampleRate() * format.bytesPerFrame();
            }
            source_ = std::make_unique<PcmSource>(std::move(bytes), format.bytesPerFrame(), start);
            sourceFormat_ = format;
        }
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->setBufferSize(format.bytesForDuration(kBufferUs));
        connect(sink_.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::StoppedState)
                QMetaObject::invokeMethod(this, [this] { dropFailedSink(); }, Qt::QueuedConnection);
        });
        return true;
    }

    // The server went away or refused the stream: forget the sink; the next
    // "play" looks for a device again.
    void dropFailedSink()
    {
        if (sink_ && sink_->state() == QAudio::StoppedState && sink_->error() != QAudio::NoError)
            dropSink();
    }

    void dropSink()
    {
        if (!sink_)
            return;
        // Stopped here, deleted later: the sink's destructor runs the event
        // loop, which must not happen in the middle of a command.
        QAudioSink* sink = sink_.release();
        sink->disconnect(this);
        sink->stop();
        sink->deleteLater();
    }

    std::shared_ptr<const Pcm> pcm_;
    std::unique_ptr<PcmSource> source_;
    QAudioFormat sourceFormat_;
    std::unique_ptr<QAudioSink> sink_;
};

} // namespace
} // namespace platform::sound

// ------------------------------------------------------------- the control

namespace platform {

using sound::Pcm;
using sound::Worker;

struct WavePlayer::Impl {
    QString fileName;
    std::shared_ptr<const Pcm> pcm; // null while nothing is open
    int32_t lengthMs = 0;
    Worker* worker = nullptr; // on the sound thread; made at the first "play"

    template <typename F>
    void post(F f)
    {
        if (worker)
            QMetaObject::invokeMethod(worker, [w = worker, f = std::move(f)] { f(*w); }, Qt::QueuedConnection);
    }

    bool ensureWorker()
    {
        if (worker)
            return true;
        QThread* thread = sound::sharedSoundThread();
        if (!thread)
            return false;
        worker = new Worker;
        worker->moveToThread(thread);
        post([p = pcm](Worker& w) { w.load(p); });
        return true;
    }

    void open()
    {
        auto decoded = std::make_shared<Pcm>(sound::decodeFile(fileName));
        if (decoded->frames() > 0) {
            lengthMs = decoded->lengthMs();
            pcm = std::move(decoded);
        } else {
            lengthMs = 0;
            pcm.reset();
        }
        post([p = pcm](Worker& w) { w.load(p); });
    }

    void close()
    {
        pcm.reset();
        lengthMs = 0;
        post([](Worker& w) { w.close(); });
    }
};

WavePlayer::WavePlayer()
    : d(std::make_unique<Impl>())
{
}

WavePlayer::~WavePlayer()
{
    // The sink is closed on its own thread; if that thread has already
    // ended with the application, there is nothing left to close.
    if (d->worker)
        d->worker->deleteLater();
}

void WavePlayer::setFileName(const QString& path)
{
    d->fileName = path;
}

void WavePlayer::command(const QString& word)
{
    if (word == QLatin1String("open")) {
        d->open();
    } else if (word == QLatin1String("close")) {
        d->close();
    } else if (!d->pcm) {
        return; // nothing open: stay silent
    } else if (word == QLatin1String("play")) {
        if (d->ensureWorker())
            d->post([](Worker& w) { w.play(); });
    } else if (word == QLatin1String("stop")) {
        d->post([](Worker& w) { w.stop(); });
    } else if (word == QLatin1String("prev")) {
        d->post([](Worker& w) { w.prev(); });
    }
}

int32_t WavePlayer::length() const
{
    return d->lengthMs;
}

} // namespace platform
