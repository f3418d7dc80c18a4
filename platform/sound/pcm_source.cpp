// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The tune's samples in memory and the stream's read position in them.

#include "platform/sound/pcm_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::sound {

PcmSource::PcmSource(QByteArray bytes, int bytesPerFrame)
    : data_(std::move(bytes))
    , frameBytes_(std::max(1, bytesPerFrame))
{
}

void PcmSource::rewind()
{
    pos_.store(0);
}

qint64 PcmSource::read(char* into, qint64 maxBytes)
{
    const qint64 want = maxBytes - maxBytes % frameBytes_;
    qint64 pos = pos_.load();
    for (;;) {
        const qint64 n = std::clamp<qint64>(data_.size() - pos, 0, want);
        if (n <= 0)
            return 0;
        std::memcpy(into, data_.constData() + pos, size_t(n));
        // A rewind between the load and here wins: read again from the start.
        if (pos_.compare_exchange_strong(pos, pos + n))
            return n;
    }
}

} // namespace platform::sound
