// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Inside the sound layer: the samples in memory that the tune's stream is
// fed from. Kept apart from the stream so the tests can drive the read
// position directly, without a sound server.

#include <QByteArray>

#include <atomic>

namespace platform::sound {

// The samples the stream reads as the sound server asks for them. The read
// position is atomic: rewind() may come from any thread while the stream
// reads. Reads hand out whole frames only, and 0 bytes at the end.
class PcmSource {
public:
    PcmSource(QByteArray bytes, int bytesPerFrame);

    // Copies up to maxBytes from the read position into `into` and moves on.
    qint64 read(char* into, qint64 maxBytes);
    // Back to the first frame.
    void rewind();

private:
    const QByteArray data_;
    const int frameBytes_;
    std::atomic<qint64> pos_{0};
};

} // namespace platform::sound
