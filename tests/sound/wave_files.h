// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Wave files for the sound tests, written with libsndfile into a folder the
// test owns.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace sound_test {

struct WaveSpec {
    int format = 0; // SF_FORMAT_WAV | subtype
    int channels = 1;
    int sampleRate = 44100;
    int64_t frames = 0;
};

// Sample value (-1 .. 1) of channel c at frame i.
using Signal = std::function<float(int64_t i, int c)>;

// A square wave of the given amplitude, a period of 100 frames, channel c
// inverted on odd channels so channels differ.
Signal squareWave(float amplitude);

// Writes the file; false when libsndfile refused it.
bool writeWave(const QString& path, const WaveSpec& format, const Signal& signal);

// Writes raw bytes as a file.
bool writeBytes(const QString& path, const QByteArray& bytes);

// A canonical 44-byte PCM WAV header for 16-bit stereo 44.1 kHz that
// announces dataBytes of samples.
QByteArray waveHeader(uint32_t dataBytes);

} // namespace sound_test
