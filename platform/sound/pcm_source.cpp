// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The tune's samples in memory and the stream's read position in them.

#include "platform/sound/pcm_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::sound {

PcmSource::PcmSource(QByteArray bytes, int bytesPerFrame, qint64 lookahead)
    : data_(std::move(bytes))
    , frameBytes_(std::max(1, bytesPerFrame))
    , lookahead_(std::clamp<qint64>(lookahead - lookahead % frameBytes_, 0, data_.size()))
{
}

void PcmSource::rewind()
{
    pos_.store(0);
}

bool PcmSource::carryOn()
{
    qint64 pos = pos_.load();
    while (pos >= data_.size() && data_.size() > 0)
        if (pos_.compare_exchange_weak(pos, pos - data_.size()))
            return true;
    return false;
}

qint64 PcmSource::read(char* into, qint64 maxBytes)
{
    const qint64 size = data_.size();
    const qint64 want = maxBytes - maxBytes % frameBytes_;
    qint64 pos = pos_.load();
    for (;;) {
        const qint64 n = std::clamp<qint64>(size + lookahead_ - pos, 0, want);
        if (n <= 0)
            return 0;
        // Up to the end, then on from the start.
        const qint64 first = std::clamp<qint64>(size - pos, 0, n);
        std::memcpy(into, data_.constData() + std::min(pos, size), size_t(first));
        std::memcpy(into + first, data_.constData() + std::max<qint64>(pos - size, 0), size_t(n - first));
        // A rewind between the load and here wins: read again from the start.
        if (pos_.compare_exchange_strong(pos, pos + n))
            return n;
    }
}

} // namespace platform::sound
