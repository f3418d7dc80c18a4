// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "wave_files.h"

#include <QFile>
#include <QtEndian>

#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace sound_test {

// Makes input files for sound tests from generated samples, raw bytes or a hand-built header whose
// announced data size need not match what follows it. A Signal is asked for one sample at a time,
// and writeWave gathers the answers into interleaved blocks for libsndfile to encode. Both writers
// report failure by returning false.
Signal squareWave(float amplitude)
{
    return [amplitude](int64_t i, int c) {
        // Frames 0 to 49 are high and 50 to 99 low; frame 100 starts the next period.
        const bool high = (i / 50) % 2 == 0;
        const float v = high ? amplitude : -amplitude;
        return c % 2 == 0 ? v : -v;
    };
}

bool writeWave(const QString& path, const WaveSpec& format, const Signal& signal)
{
    SF_INFO info{};
    info.format = format.format;
    info.channels = format.channels;
    info.samplerate = format.sampleRate;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Blocks keep memory use independent of the length: 22050 frames go out as 8192, 8192 and
    // 5666.
    constexpr int64_t kChunk = 8192;
    std::vector<float> block;
    bool ok = true;
    for (int64_t at = 0; at < format.frames && ok; at += kChunk) {
        const int64_t n = std::min(kChunk, format.frames - at);
        block.resize(size_t(n * format.channels));
        for (int64_t i = 0; i < n; ++i)
            for (int c = 0; c < format.channels; ++c)
                block[size_t(i * format.channels + c)] = signal(at + i, c);
        ok = sf_writef_float(file, block.data(), n) == n;
    }
    // Closing comes first in the condition so that the file is closed even after a failed write.
    return sf_close(file) == 0 && ok;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray waveHeader(uint32_t dataBytes)
{
    QByteArray h(44, '\0');
    auto put32 = [&](int at, uint32_t v) { qToLittleEndian(v, h.data() + at); };
    auto put16 = [&](int at, uint16_t v) { qToLittleEndian(v, h.data() + at); };
    std::copy_n("RIFF", 4, h.data());
    // The RIFF size leaves out its own first 8 bytes: 400 data bytes give 436 here, for a file of
    // 444.
    put32(4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h.data() + 8);
    put32(16, 16);
    put16(20, 1);          // PCM
    put16(22, 2);          // channels
    put32(24, 44100);      // rate
    put32(28, 44100 * 4);  // bytes per second
    put16(32, 4);          // bytes per frame
    put16(34, 16);         // bits
    std::copy_n("data", 4, h.data() + 36);
    put32(40, dataBytes);
    return h;
}

} // namespace sound_test
