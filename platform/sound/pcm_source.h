// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Inside the sound layer: the samples in memory that the tune's stream is
// fed from. Kept apart from the stream so the tests can drive the read
// position directly, without a sound server.

#include <QByteArray>

#include <atomic>

namespace platform::sound {

// The samples the stream reads as the sound server asks for them. Past the
// end, reads go on from the start for `lookahead` bytes more (at most the
// samples' own length): the tune's loop is restarted by a timer of the
// game, and a tick that comes late then finds the start already playing
// rather than a hole (see carryOn()).
//
// The read position is atomic: rewind() and carryOn() may come from any
// thread while the stream reads. Reads hand out whole frames only, and 0
// bytes once the lookahead is used up too.
class PcmSource {
public:
    PcmSource(QByteArray bytes, int bytesPerFrame, qint64 lookahead = 0);

    // Copies up to maxBytes from the read position into `into` and moves on.
    qint64 read(char* into, qint64 maxBytes);
    // Back to the first frame.
    void rewind();
    // Once reads have gone past the end: the start they went on with is the
    // tune's start from now on, as if a rewind had come exactly at the end.
    // False (and nothing changes) before the end.
    bool carryOn();

    // Bytes read since the last rewind; more than size() past the end.
    qint64 position() const { return pos_.load(); }
    qint64 size() const { return data_.size(); }

private:
    const QByteArray data_;
    const int frameBytes_;
    const qint64 lookahead_;
    std::atomic<qint64> pos_{0};
};

} // namespace platform::sound
