#pragma once
// Inside the sound control: the tune decoded into memory, and the device the
// sound sink pulls it from. Kept apart from wave_player.h so the tests can
// drive the read position directly, without a sound server.

#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <atomic>
#include <cstdint>

namespace platform::sound {

// A whole tune as interleaved signed 16-bit samples.
struct Pcm {
    QByteArray samples;
    int channels = 0;
    int sampleRate = 0;

    int64_t frames() const;
    // frames / rate in milliseconds, rounded down; 0 for no sound.
    int32_t lengthMs() const;
};

// Only the first ten minutes of a file are decoded, and never more than
// 100 MiB of samples: a longer file plays (and reports the length of) that
// first part only.
inline constexpr int64_t kMaxDecodedSeconds = 600;
inline constexpr int64_t kMaxDecodedBytes = int64_t(100) * 1024 * 1024;
// Files with more channels than this are not played at all.
inline constexpr int kMaxChannels = 8;

// Decodes a whole file with libsndfile (any format it reads). Returns an
// empty Pcm (no frames) when the file is missing, unreadable, not sound,
// empty or has an unusable layout.
Pcm decodeFile(const QString& path);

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

// Waits until the shared sound thread has carried out every command posted
// to it so far, for at most timeoutMs. True when it has, or when no sound
// thread was ever started.
bool waitForSoundThread(int timeoutMs);

} // namespace platform::sound
