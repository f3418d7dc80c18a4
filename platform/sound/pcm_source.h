// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Inside the sound layer: the tune brought to the sound server's format, and
// the device the stream to the server is fed from. Kept apart from sound_output.h so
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

// The format the tune is handed to the sound server in: its own channels,
// 16-bit samples, and its own rate unless that is one no sound device
// plays (a few samples a second, or more than any device takes): then a
// common rate. Length and pitch stay those of the file.
inline constexpr int kLowestPlaybackRate = 8000;
inline constexpr int kHighestPlaybackRate = 384000;
inline constexpr int kCommonPlaybackRate = 48000;
QAudioFormat playbackFormat(const Pcm& pcm);

// The device the tune is read from as the sound server asks for it. The read position is atomic:
// rewind() may be called from any thread while the stream reads. Reads
// return whole frames only; at the end of the data a read returns 0 and
// atEnd() is true, which lets the stream go idle.
class PcmSource final : public QIODevice {
public:
    PcmSource(QByteArray bytes, int bytesPerFrame, qint64 startByte = 0, QObject* parent = nullptr);

    // Back to the first frame; a reader that went idle at the end is told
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
