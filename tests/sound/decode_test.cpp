// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Opening tune files: the length must be known as soon as "open" returns,
// whatever the file holds, and a file that is no sound leaves the player
// silent with length 0.

#include "platform/sound/tune_data.h"
#include "platform/sound/tune_player.h"
#include "sound_folder.h"
#include "wave_files.h"

#include <QDir>

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using platform::TunePlayer;
using platform::sound::decodeFile;
using platform::sound::Pcm;
using sound_test::WaveSpec;

namespace {

int32_t lengthAfterOpen(const QString& path)
{
    TunePlayer player(QStringLiteral(HW_SOUND_MODULE));
    player.setFileName(path);
    player.command(QStringLiteral("open"));
    return player.length();
}

int peakOf(const Pcm& pcm)
{
    const auto* s = reinterpret_cast<const int16_t*>(pcm.samples.constData());
    const qsizetype n = pcm.samples.size() / 2;
    int peak = 0;
    for (qsizetype i = 0; i < n; ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

class TuneFiles : public sound_test::SoundFolder {};

struct FormatCase {
    const char* name;
    const char* file;
    WaveSpec format;
    int32_t lengthMs;
    float amplitude;
    int peak;
    int peakTolerance; // in 16-bit units; ADPCM overshoots at the edges
};

} // namespace

TEST_F(TuneFiles, LengthAndLevelOfEveryFormat)
{
    const FormatCase cases[] = {
        {"16-bit stereo 44.1 kHz", "pcm16.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 22050}, 500, 0.5f, 16384, 2},
        {"8-bit mono", "pcm8.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 22050, 11025}, 500, 0.5f, 16384, 256},
        // 4089 frames make one IMA ADPCM block at this rate and layout.
        {"IMA ADPCM mono", "ima.wav", {SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 44100, 4089 * 10}, 927, 0.5f, 16384, 3000},
        // 1018 frames make one MS ADPCM block here.
        {"MS ADPCM stereo", "ms.wav", {SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 22050, 1018 * 20}, 923, 0.5f, 16384, 3000},
        {"float stereo 48 kHz", "float.wav", {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 48000}, 1000, 0.5f, 16384, 2},
        {"24-bit mono 96 kHz", "pcm24.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 96000, 24000}, 250, 0.5f, 16384, 2},
        {"32-bit stereo 8 kHz", "pcm32.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, 8000, 12345}, 1543, 0.5f, 16384, 2},
        {"float beyond full scale", "loud.wav", {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 4410}, 100, 2.0f, 32768, 1},
        {"FLAC mono", "tune.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100, 4410}, 100, 0.5f, 16384, 2},
        // Rates no sound device plays: the tune is still opened with its length.
        {"16-bit mono 1 Hz", "rate1.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1, 2}, 2000, 0.5f, 16384, 2},
        {"16-bit mono 10 Hz", "rate10.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 10, 10}, 1000, 0.5f, 16384, 2},
        {"16-bit mono 25 Hz", "rate25.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 25, 25}, 1000, 0.5f, 16384, 2},
        {"16-bit mono 49 Hz", "rate49.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 49, 49}, 1000, 0.5f, 16384, 2},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.file);
        ASSERT_TRUE(sound_test::writeWave(file, c.format, sound_test::squareWave(c.amplitude)));

        EXPECT_EQ(lengthAfterOpen(file), c.lengthMs);

        const Pcm pcm = decodeFile(file);
        EXPECT_EQ(pcm.channels, c.format.channels);
        EXPECT_EQ(pcm.sampleRate, c.format.sampleRate);
        EXPECT_NEAR(peakOf(pcm), c.peak, c.peakTolerance);
    }
}

TEST_F(TuneFiles, NoSoundMeansLengthZero)
{
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        bool write;
    };
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    const Case cases[] = {
        {"missing file", "missing.wav", {}, false},
        {"empty file", "empty.wav", {}, true},
        {"garbage bytes", "garbage.wav", garbage, true},
        {"text named .wav", "text.wav", "This is the tune of the stars.\r\nIt is not a sound.\r\n", true},
        {"header claiming 1 GB, no data", "liar.wav", sound_test::waveHeader(1u << 30), true},
        {"header cut short", "short.wav", sound_test::waveHeader(1000).left(30), true},
        {"no frames at all", "silence.wav", sound_test::waveHeader(0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.file);
        if (c.write) {
            ASSERT_TRUE(sound_test::writeBytes(file, c.bytes));
        }
        EXPECT_EQ(lengthAfterOpen(file), 0);
        EXPECT_EQ(decodeFile(file).frames(), 0);
    }
    EXPECT_EQ(lengthAfterOpen(QString()), 0);
    EXPECT_EQ(lengthAfterOpen(QDir::tempPath()), 0);
}

// A cut-off file plays what it really holds, not what its header claims.
TEST_F(TuneFiles, TruncatedFileKeepsWhatIsThere)
{
    const QString file = path("cut.wav");
    ASSERT_TRUE(sound_test::writeBytes(file, sound_test::waveHeader(1u << 30) + QByteArray(1000 * 4, '\x11')));
    EXPECT_EQ(decodeFile(file).frames(), 1000);
    EXPECT_EQ(lengthAfterOpen(file), 1000 * 1000 / 44100);
}

// More than ten minutes: only the first ten are kept, and the length says so.
TEST_F(TuneFiles, OverlongFileIsCutAtTenMinutes)
{
    const QString file = path("long.wav");
    const WaveSpec format{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 8000 * 601};
    ASSERT_TRUE(sound_test::writeWave(file, format, sound_test::squareWave(0.1f)));
    EXPECT_EQ(decodeFile(file).frames(), 8000 * 600);
    EXPECT_EQ(lengthAfterOpen(file), 600'000);
}

// More channels than a speaker set has is not played at all.
TEST_F(TuneFiles, TooManyChannelsIsNoSound)
{
    const QString file = path("many.wav");
    const WaveSpec format{SF_FORMAT_WAV | SF_FORMAT_PCM_16, platform::sound::kMaxChannels + 1, 8000, 800};
    ASSERT_TRUE(sound_test::writeWave(file, format, sound_test::squareWave(0.1f)));
    EXPECT_EQ(lengthAfterOpen(file), 0);
}
