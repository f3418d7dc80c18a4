// The sound layer, built as the module "hoshiwatari-sound.so": the decoder
// (tune_data.cpp) and one sink per tune on the sound thread, fed from
// memory. The sink is made at the first "play", so nothing here talks to
// the sound server before then.

#include "platform/sound/pcm_source.h"
#include "platform/sound/sound_output.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace platform::sound {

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

// ------------------------------------------------------------ the output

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
class Worker final : public QObject, public Output {
public:
    ~Worker() override { close(); }

    void load(std::shared_ptr<const Pcm> pcm) override
    {
        close();
        pcm_ = std::move(pcm);
    }

    void play() override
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

    void stop() override
    {
        if (sink_ && (sink_->state() == QAudio::ActiveState || sink_->state() == QAudio::IdleState))
            sink_->suspend();
    }

    void prev() override
    {
        if (!source_)
            return;
        source_->rewind();
        // A stopped stream still holds sound from the old place; drop it so
        // the next "play" starts exactly at the beginning.
        if (sink_ && sink_->state() == QAudio::SuspendedState)
            sink_->stop();
    }

    void close() override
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

namespace {

class Layer final : public platform::sound::SoundLayer {
public:
    platform::sound::OpenedTune open(const QString& path) override { return platform::sound::openTune(path); }
    platform::sound::Pcm decode(const QString& path) override { return platform::sound::decodeFile(path); }
    std::unique_ptr<platform::sound::Output> makeOutput() override
    {
        return std::make_unique<platform::sound::Worker>();
    }
};

} // namespace

// The module's one entry point, looked up by name.
extern "C" Q_DECL_EXPORT platform::sound::SoundLayer* hoshiwatari_sound_layer()
{
    static Layer layer;
    return &layer;
}
