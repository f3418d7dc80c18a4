// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Reading the tune with libsndfile, inside the sound layer.

#include "platform/sound/tune_data.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace platform::sound {

namespace {

int16_t toInt16(float v)
{
    if (!std::isfinite(v))
        return v > 0 ? int16_t(32767) : v < 0 ? int16_t(-32768) : int16_t(0);
    return int16_t(std::clamp(std::lround(double(v) * 32768.0), -32768L, 32767L));
}

// Opens a sound file whose layout can be played, or returns null.
SNDFILE* openSound(const QString& path, SF_INFO& info)
{
    // Only plain files: libsndfile would block on a pipe and fails on a folder.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    info = SF_INFO{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (file && (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1)) {
        sf_close(file);
        return nullptr;
    }
    return file;
}

int64_t maxFramesIn(const SF_INFO& info)
{
    return maxFramesOf(info.channels, info.samplerate);
}

} // namespace

Pcm decodeFile(const QString& path)
{
    Pcm pcm;
    SF_INFO info;
    SNDFILE* file = openSound(path, info);
    if (!file)
        return pcm;
    const int64_t frameBytes = int64_t(info.channels) * int64_t(sizeof(int16_t));
    const int64_t maxFrames = maxFramesIn(info);

    // Everything is read as floats in -1..1 (libsndfile's scaling of float
    // files to shorts would stretch each file to its own peak) and brought
    // to 16 bits here, clipped. The header's frame count may be a lie (a
    // cut-off file): read until the data really ends and keep what arrived.
    constexpr int64_t kChunkFrames = 16384;
    std::vector<float> chunk(size_t(kChunkFrames * info.channels));
    QByteArray samples;
    // Room for what the header promises, so the buffer does not grow by
    // doubling to twice the tune; a header that lies only costs a regrowth.
    if (info.frames > 0)
        samples.reserve(qsizetype(std::min<int64_t>(info.frames, maxFrames) * frameBytes));
    int64_t done = 0;
    while (done < maxFrames) {
        const int64_t want = std::min(kChunkFrames, maxFrames - done);
        const sf_count_t got = sf_readf_float(file, chunk.data(), want);
        if (got <= 0)
            break;
        samples.resize(qsizetype((done + got) * frameBytes));
        auto* into = reinterpret_cast<int16_t*>(samples.data() + done * frameBytes);
        for (int64_t i = 0; i < got * info.channels; ++i)
            into[i] = toInt16(chunk[size_t(i)]);
        done += got;
    }
    sf_close(file);

    samples.resize(qsizetype(done * frameBytes));
    samples.squeeze();
    if (done == 0)
        return pcm;
    pcm.samples = std::move(samples);
    pcm.channels = info.channels;
    pcm.sampleRate = info.samplerate;
    return pcm;
}

OpenedTune openTune(const QString& path)
{
    OpenedTune tune;
    SF_INFO info;
    SNDFILE* file = openSound(path, info);
    if (!file)
        return tune;
    sf_close(file);
    // Formats that do not state their length (or state none) are decoded
    // here: the length must be the one the samples will have.
    if (info.frames <= 0 || info.frames == SF_COUNT_MAX) {
        auto pcm = std::make_shared<Pcm>(decodeFile(path));
        tune.frames = pcm->frames();
        tune.lengthMs = pcm->lengthMs();
        if (pcm->frames() > 0)
            tune.pcm = std::move(pcm);
        return tune;
    }
    const int64_t frames = std::min<int64_t>(info.frames, maxFramesIn(info));
    tune.frames = frames;
    tune.lengthMs = lengthMsOf(frames, info.samplerate);
    return tune;
}

} // namespace platform::sound
