// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The program reads a plain wave file's length itself, so that "open" need
// not load the decoder: wherever it answers, it must find exactly the frames
// libsndfile decodes; wherever it cannot be sure, it must not answer.

#include "platform/sound/tune_data.h"
#include "platform/sound/wave_header.h"
#include "sound_folder.h"
#include "wave_files.h"

#include <QtEndian>

#include <sndfile.h>

#include <gtest/gtest.h>

using platform::sound::decodeFile;
using platform::sound::readWaveHeader;

namespace {

// Builds one RIFF chunk: a four-byte id, the body's length in little-endian, then the body. An odd
// body gets one zero byte after it that the length leaves out, so the next chunk starts at an even
// offset: five bytes of body give a stated length of 5 and 14 bytes in all.
QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray c(id, 4);
    char size[4];
    qToLittleEndian(uint32_t(body.size()), size);
    // The length is passed as a count because these four bytes may hold zeros and have no
    // terminator.
    c.append(size, 4).append(body);
    if (body.size() % 2)
        c.append('\0');
    return c;
}

// The 16-byte body of a "fmt " chunk; chunk() puts the id and length before it. Bytes per second
// and bytes per frame are derived from the arguments: 2 channels of 16 bits at 44100 give 176400
// and 4. The division rounds down, so 12-bit mono states 1 byte per frame.
QByteArray format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    QByteArray f(16, '\0');
    qToLittleEndian(tag, f.data());
    qToLittleEndian(channels, f.data() + 2);
    qToLittleEndian(rate, f.data() + 4);
    qToLittleEndian(uint32_t(rate * channels * bits / 8), f.data() + 8);
    qToLittleEndian(uint16_t(channels * bits / 8), f.data() + 12);
    qToLittleEndian(bits, f.data() + 14);
    return f;
}

// The outer length counts "WAVE" and the chunks but not the eight bytes before them. Another kind
// changes only the first four bytes; the lengths stay little-endian.
QByteArray riff(const QByteArray& chunks, const char* kind = "RIFF")
{
    QByteArray r(kind, 4);
    char size[4];
    qToLittleEndian(uint32_t(chunks.size() + 4), size);
    return r.append(size, 4).append("WAVE").append(chunks);
}

// A data chunk whose stated length differs from the bytes that follow.
QByteArray dataClaiming(uint32_t claimed, int present)
{
    // Unlike chunk(), this writes the claimed length untouched and adds no padding, while riff()
    // still counts the bytes really present.
    QByteArray c("data");
    char size[4];
    qToLittleEndian(claimed, size);
    return c.append(size, 4).append(QByteArray(present, '\x10'));
}

class WaveHeaders : public sound_test::SoundFolder {};

} // namespace

TEST_F(WaveHeaders, PlainWaveFilesAgreeWithTheDecoder)
{
    struct Case {
        const char* name;
        std::function<bool(const QString&)> write;
    };
    // Both helpers capture by value: the returned writers run later, in the loop, when these
    // parameters are gone.
    const auto written = [](int format, int channels, int rate, int64_t frames) {
        return [=](const QString& p) {
            return sound_test::writeWave(p, {SF_FORMAT_WAV | format, channels, rate, frames},
                                         sound_test::squareWave(0.4f));
        };
    };
    const auto bytes = [](QByteArray b) { return [b](const QString& p) { return sound_test::writeBytes(p, b); }; };
    // The hand-made cases test the arithmetic. The 5-byte "note" chunk is found to end only if its
    // padding byte is skipped too. 4002 bytes at 4 a frame are 1000 frames however much the header
    // claims, and 4006 are 1001, the half frame dropped.
    const Case cases[] = {
        {"8-bit mono", written(SF_FORMAT_PCM_U8, 1, 11025, 5000)},
        {"16-bit stereo", written(SF_FORMAT_PCM_16, 2, 44100, 22050)},
        {"24-bit mono", written(SF_FORMAT_PCM_24, 1, 96000, 24001)},
        {"32-bit stereo", written(SF_FORMAT_PCM_32, 2, 8000, 12345)},
        {"float, 6 channels", written(SF_FORMAT_FLOAT, 6, 48000, 4800)},
        {"double mono", written(SF_FORMAT_DOUBLE, 1, 22050, 2205)},
        {"the game's own layout", written(SF_FORMAT_PCM_16, 1, 22050, 22050 * 32)},
        {"a list chunk before the format, an odd one before the samples",
         bytes(riff(chunk("LIST", QByteArray(26, 'x')) + chunk("fmt ", format(1, 2, 44100, 16))
                    + chunk("note", QByteArray(5, 'y')) + chunk("data", QByteArray(4000, '\x20'))))},
        {"a longer format chunk", bytes(riff(chunk("fmt ", format(1, 1, 8000, 16) + QByteArray(2, '\0'))
                                             + chunk("data", QByteArray(800, '\x01'))))},
        {"samples cut short of what the header claims",
         bytes(riff(chunk("fmt ", format(1, 2, 44100, 16)) + dataClaiming(1u << 30, 4002)))},
        {"a half frame at the end", bytes(riff(chunk("fmt ", format(1, 2, 44100, 16)) + chunk("data", QByteArray(4006, 'z'))))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("tune.wav");
        ASSERT_TRUE(c.write(file));
        const auto header = readWaveHeader(file);
        ASSERT_TRUE(header.has_value());
        const platform::sound::Pcm decoded = decodeFile(file);
        // Without this, a header and a decoder that both found nothing would count as agreeing.
        ASSERT_GT(decoded.frames(), 0);
        EXPECT_EQ(header->frames, decoded.frames());
        EXPECT_EQ(header->channels, decoded.channels);
        EXPECT_EQ(header->sampleRate, decoded.sampleRate);
    }
}

// Refusing is not the same as calling the file soundless: ADPCM and FLAC decode well, but their
// length is left to the decoder. So only the missing answer is checked here, not what decodeFile
// makes of the file.
TEST_F(WaveHeaders, AnythingElseIsLeftToTheDecoder)
{
    struct Case {
        const char* name;
        std::function<bool(const QString&)> write;
    };
    const auto written = [](int format, int channels, int64_t frames) {
        return [=](const QString& p) {
            return sound_test::writeWave(p, {format, channels, 44100, frames}, sound_test::squareWave(0.4f));
        };
    };
    const auto bytes = [](QByteArray b) { return [b](const QString& p) { return sound_test::writeBytes(p, b); }; };
    const QByteArray pcm16 = chunk("fmt ", format(1, 2, 44100, 16));
    // A claimed length of zero or all ones is refused although 400 bytes follow, whereas the
    // merely too large 1 << 30 in the test above is answered from the bytes present. Samples that
    // come before the format are refused even though both chunks are whole.
    const Case cases[] = {
        {"IMA ADPCM", written(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 4089 * 2)},
        {"MS ADPCM", written(SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 1018 * 2)},
        {"FLAC", written(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 4410)},
        {"big-endian RIFX", bytes(riff(pcm16 + chunk("data", QByteArray(400, 'a')), "RIFX"))},
        {"samples before the format", bytes(riff(chunk("data", QByteArray(400, 'a')) + pcm16))},
        {"a data length of zero", bytes(riff(pcm16 + dataClaiming(0, 400)))},
        {"a data length of all ones", bytes(riff(pcm16 + dataClaiming(0xffffffffu, 400)))},
        {"12-bit samples", bytes(riff(chunk("fmt ", format(1, 1, 8000, 12)) + chunk("data", QByteArray(400, 'a'))))},
        {"no data chunk", bytes(riff(pcm16))},
        {"a format chunk cut short", bytes(riff(chunk("fmt ", format(1, 2, 44100, 16).left(10))))},
        {"text", bytes("This is the tune of the stars.")},
        {"empty", bytes({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("tune.wav");
        ASSERT_TRUE(c.write(file));
        EXPECT_FALSE(readWaveHeader(file).has_value());
    }
    // A file that cannot be opened gives no answer either, just like one with unsuitable contents.
    EXPECT_FALSE(readWaveHeader(path("missing.wav")).has_value());
    EXPECT_FALSE(readWaveHeader(QString()).has_value());
}
