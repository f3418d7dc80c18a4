#pragma once
// Inside the sound layer: the tune brought to the sound device's format, and
// the device the sound sink pulls it from. Kept apart from sound_output.h so
// the tests can drive the read position directly, without a sound server.

#include "platform/sound/tune_data.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <atomic>
#include <cstdint>

namespace platform::sound {

// The samples of pcm in the rate, channel count and sample format of `to`:
// channels are copied, mixed down or repeated, the rate changes by linear
// interpolation. Returns the samples unchanged when `to` already matches.
QByteArray convertPcm(const Pcm& pcm, const QAudioFormat& to);

// The device a QAudioSink pulls the tune from. The read position is atomic:
// rewind() may be called from any thread while the sink reads, and atEnd()
// is asked from the sound server's own thread. Reads return whole frames
// only; at the end of the data a read returns 0 and atEnd() is true, which
// lets the sink go idle.
class PcmSource final : public QIODevice {
public:
    PcmSource(QByteArray bytes, int bytesPerFrame, qint64 startByte = 0, QObject* parent = nullptr);

    // Back to the first frame; a sink that went idle at the end is told
    // (readyRead) that there is data again.
    void rewind();
    // Silence to hand out before the next frames of the tune, in place of
    // any still due (a fresh stream starts with it). A rewind keeps it.
    void setLeadIn(qint64 bytes);
    // Bytes of the tune read so far from the start.
    qint64 position() const;
    int bytesPerFrame() const { return frameBytes_; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    qint64 size() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    const QByteArray data_;
    const int frameBytes_;
    std::atomic<qint64> pos_;
    std::atomic<qint64> leadIn_{0};
};

} // namespace platform::sound
