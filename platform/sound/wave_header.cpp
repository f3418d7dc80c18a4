// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/sound/wave_header.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform::sound {

namespace {

uint32_t u32(const char* p)
{
    const auto* b = reinterpret_cast<const uchar*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint16_t u16(const char* p)
{
    const auto* b = reinterpret_cast<const uchar*>(p);
    return uint16_t(b[0] | b[1] << 8);
}

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
// Chunks the reader walks past before the samples: a few, of any size.
constexpr int kMostChunks = 64;

} // namespace

std::optional<WaveHeader> readWaveHeader(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 fileSize = file.size();
    char riff[12];
    if (file.read(riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;

    WaveHeader header;
    int sampleBytes = 0;
    bool haveFormat = false;
    qint64 at = 12;
    for (int n = 0; n < kMostChunks; ++n) {
        char chunk[8];
        if (!file.seek(at) || file.read(chunk, 8) != 8)
            return std::nullopt;
        const qint64 size = u32(chunk + 4);
        const qint64 body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            char fmt[16];
            if (haveFormat || size < 16 || file.read(fmt, 16) != 16)
                return std::nullopt;
            const uint16_t tag = u16(fmt);
            const int bits = u16(fmt + 14);
            header.channels = u16(fmt + 2);
            header.sampleRate = int(std::min<uint32_t>(u32(fmt + 4), INT32_MAX));
            const bool pcm = tag == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floats = tag == kFloat && (bits == 32 || bits == 64);
            if (!(pcm || floats) || header.channels < 1 || header.sampleRate < 1)
                return std::nullopt;
            sampleBytes = bits / 8;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The decoder finds the samples only after the format, and a
            // length of 0 or all ones means "unknown" to some writers.
            if (!haveFormat || size == 0 || size == 0xffffffff)
                return std::nullopt;
            // A file cut short holds only what is there.
            const qint64 bytes = std::min(size, fileSize - body);
            header.frames = std::max<qint64>(0, bytes) / (qint64(header.channels) * sampleBytes);
            return header;
        }
        at = body + size + (size & 1);   // chunks are padded to even lengths
    }
    return std::nullopt;
}

} // namespace platform::sound
