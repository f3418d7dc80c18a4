// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The whole path of a tune file, as "o.wav" may hold anything: the
// program's own header reader, the decoder, the format the sound server is
// handed, the samples at its rate and the reads the stream makes, past the
// end too.

#include "platform/sound/pcm_source.h"
#include "platform/sound/resampler.h"
#include "platform/sound/tune_data.h"
#include "platform/sound/wave_header.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// In a folder of its own, made once, whose name is always as long: the
// length of a path changes what is allocated for it, and a run of the same
// inputs would not do exactly the same work.
const QString& tunePath()
{
    static const QString path = [] {
        char dir[] = "/tmp/hw-tune-fuzz-XXXXXX";
        if (!::mkdtemp(dir))
            std::abort();
        static const std::string folder = dir;
        std::atexit([] {
            ::unlink((folder + "/o.wav").c_str());
            ::rmdir(folder.c_str());
        });
        return QString::fromLocal8Bit(dir) + QStringLiteral("/o.wav");
    }();
    return path;
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::sound;
    {
        QFile file(tunePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    const auto header = readWaveHeader(tunePath());
    if (header) {
        require(header->channels >= 1 && header->sampleRate >= 1 && header->frames >= 0);
    }
    const OpenedTune opened = openTune(tunePath());
    require(opened.lengthMs >= 0 && opened.frames >= 0);
    const Pcm pcm = decodeFile(tunePath());
    require(pcm.frames() == 0 || (pcm.channels >= 1 && pcm.channels <= kMaxChannels && pcm.sampleRate >= 1));
    if (pcm.frames() == 0)
        return 0;

    const pa_sample_spec format = playbackFormat(pcm);
    require(format.rate >= uint32_t(kLowestPlaybackRate) && format.rate <= uint32_t(kHighestPlaybackRate));
    require(format.channels == pcm.channels && format.format == PA_SAMPLE_S16LE);
    const qint64 frameBytes = qint64(pa_frame_size(&format));
    const QByteArray bytes = samplesAtRate(pcm, int(format.rate));
    require(bytes.size() % frameBytes == 0);

    // The stream reads in pieces of any size, and rewinds half way: from
    // there the whole tune once more, to its end, and the part of its start
    // that follows the end. (A tune too short for one frame at the playback
    // rate has nothing to read.)
    const qint64 lookahead = bytes.size() / 3;
    PcmSource source(bytes, int(frameBytes), lookahead);
    char buffer[4099];
    qint64 total = 0;
    qint64 sinceRewind = 0;
    bool rewound = false;
    for (qint64 got; (got = source.read(buffer, sizeof buffer)) > 0;) {
        require(got % frameBytes == 0);
        total += got;
        sinceRewind += got;
        if (!rewound && total >= bytes.size() / 2) {
            source.rewind();
            rewound = true;
            sinceRewind = 0;
        }
    }
    require(bytes.isEmpty() || (rewound && sinceRewind == bytes.size() + lookahead - lookahead % frameBytes));
    return 0;
}
