// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "robust_support.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <grp.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro of its own, Clang through __has_feature. The
// second test is nested because a preprocessor without __has_feature could not parse the call on
// the same line as the defined() check.
#define HW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HW_ASAN 1
#endif
#endif
#ifdef HW_ASAN
// From the sanitizer's allocator interface (g++ ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using testing_support::Game;
using testing_support::ShownBox;

namespace robust {

// A wrong length only records a failure and the code goes on: a longer name is cut to 10 bytes, a
// shorter one gives a record under 12 bytes, which would shift every record appended after it.
QByteArray record(const QByteArray& name, int16_t score)
{
    EXPECT_EQ(name.size(), 10) << name.toHex().constData();
    QByteArray r = name.left(10);
    // The cast to unsigned comes first so that a negative score splits into its two's complement
    // bytes: 350 (0x015E) gives 5E 01, and -40 (0xFFD8) gives D8 FF.
    r.append(char(uint16_t(score) & 0xff));
    r.append(char(uint16_t(score) >> 8));
    return r;
}

QByteArray table(const std::array<int16_t, 5>& s)
{
    QByteArray out;
    for (int i = 0; i < 5; ++i)
        out += record(QByteArray(10, char('A' + i)), s[size_t(i)]);
    return out;
}

std::vector<int16_t> scores(FOM& f)
{
    std::vector<int16_t> out;
    for (const auto& r : f.st.ranking)
        out.push_back(r.score);
    return out;
}

// The boxes are copied in the order shown, so the result stays valid while the game goes on to
// show more.
std::vector<ShownBox> boxes(const Game& g, ShownBox::Kind kind)
{
    std::vector<ShownBox> out;
    for (const ShownBox& b : g.dialogs.shown)
        if (b.kind == kind)
            out.push_back(b);
    return out;
}

QString rankingLine(int index, QString name, int score)
{
    // The box shows every control character (NULs of a place never filled
    // included) as a space.
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return QString::number(index) + QStringLiteral("・・・") + name + QLatin1Char('(')
           + QString::number(score) + QLatin1Char(')');
}

QString latinLetters(const QString& boxText, const QString& fileName)
{
    // Only the first line counts, since the full path on a later line has Latin letters of its
    // own. The name goes together with its brackets, so the same letters elsewhere in the line are
    // still caught.
    QString line = boxText.section(QLatin1Char('\n'), 0, 0);
    line.remove(QStringLiteral("「") + fileName + QStringLiteral("」"));
    QString letters;
    for (QChar c : line)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            letters += c;
    return letters;
}

// The distance must be set before the click, which makes the offer at once. A test that expects
// the name prompt queues its answer before calling this.
void offer(Game& g, int16_t distance)
{
    g.fom().st.distance = distance;
    g.fom().mnu2.click();
}

void asOrdinaryUser(const std::function<void()>& scenario)
{
    // The block runs in the child, so nothing the scenario changes in memory reaches the caller;
    // only the exit status and the error output come back.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0) {
                // nobody; the supplementary groups go first, while we still may.
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
                    // Status 3 fails the expected 0, so a scenario never runs with root's powers
                    // by mistake.
                    std::perror("dropping root's powers");
                    std::fflush(stderr);
                    std::_Exit(3);
                }
                // root's own temporary folder may be closed to nobody.
                qputenv("TMPDIR", "/tmp");
            }
            scenario();
            // The parent shows the child's error output only: repeat the failures there.
            const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
            for (int i = 0; i < result->total_part_count(); ++i) {
                // A failed ASSERT in the scenario returns from the scenario alone, so this loop
                // still reports it.
                const ::testing::TestPartResult& part = result->GetTestPartResult(i);
                if (part.failed())
                    std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                                 part.message());
            }
            std::fflush(stdout);
            std::fflush(stderr);
            // No leak check here: the parent runs the same code with one.
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {

QByteArray encodedPicture(int w, int h, QColor colour, const char* format)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

} // namespace

QByteArray realBmp(int w, int h)
{
    return encodedPicture(w, h, QColor(30, 60, 90), "BMP");
}

QByteArray realPng(int w, int h)
{
    return encodedPicture(w, h, QColor(90, 60, 30), "PNG");
}

namespace {

// Callers name T outright, because it fixes the field's width: a plain 0 passed as uint32_t takes
// four bytes.
template <typename T>
void putLE(QByteArray& out, T v)
{
    char b[sizeof(T)];
    qToLittleEndian(v, b);
    out.append(b, sizeof(T));
}

template <typename T>
void putBE(QByteArray& out, T v)
{
    char b[sizeof(T)];
    qToBigEndian(v, b);
    out.append(b, sizeof(T));
}

// The key includes its colon. From "VmSize:   123456 kB" the key is cut off, the blanks trimmed
// and the first word read, giving 123456. An unreadable file or a key not found gives -1.
long statusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').front().toLong();
    return -1;
}

} // namespace

// The headers take 14 + 40 = 54 bytes, which is also where the pixels start. The size field
// follows `dataBytes`, not the claimed picture: 10 bytes of pixels give 64, whatever w and h say.
QByteArray bmpClaiming(int32_t w, int32_t h, uint16_t bitCount, uint32_t compression, int dataBytes)
{
    QByteArray out("BM");
    putLE<uint32_t>(out, uint32_t(54 + dataBytes));
    putLE<uint32_t>(out, 0);
    putLE<uint32_t>(out, 54);
    putLE<uint32_t>(out, 40);
    putLE<int32_t>(out, w);
    putLE<int32_t>(out, h);
    putLE<uint16_t>(out, 1);
    putLE<uint16_t>(out, bitCount);
    putLE<uint32_t>(out, compression);
    putLE<uint32_t>(out, 0);
    putLE<int32_t>(out, 2835);
    putLE<int32_t>(out, 2835);
    putLE<uint32_t>(out, 0);
    putLE<uint32_t>(out, 0);
    out.append(QByteArray(dataBytes, '\x55'));
    return out;
}

QByteArray pngClaiming(uint32_t w, uint32_t h)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray chunk("IHDR");
    putBE<uint32_t>(chunk, w);
    putBE<uint32_t>(chunk, h);
    chunk.append(char(8));   // bit depth
    chunk.append(char(6));   // RGBA
    chunk.append(QByteArray(3, '\0'));
    // A chunk's length leaves out the four type bytes, but its checksum covers them: IHDR is 17
    // bytes here and states 13, IEND states 0.
    const auto put = [&out](const QByteArray& typeAndData) {
        putBE<uint32_t>(out, uint32_t(typeAndData.size() - 4));
        out += typeAndData;
        putBE<uint32_t>(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typeAndData.constData()),
                                            uInt(typeAndData.size()))));
    };
    // For the pixel chunk below, mid(4) drops the length that qCompress puts before the zlib
    // stream, which PNG does not have. A row takes 1 + 4w bytes, so 256 bytes fill six rows at w =
    // 10.
    put(chunk);
    // A few rows' worth of compressed pixels, far fewer than claimed.
    put(QByteArray("IDAT") + qCompress(QByteArray(256, '\0')).mid(4));
    put(QByteArray("IEND"));
    return out;
}

long virtualKiB()
{
    return statusKiB("VmSize:");
}

long virtualPeakKiB()
{
    return statusKiB("VmPeak:");
}

// The sanitizer replaces malloc, so glibc's own counts would miss its blocks. Without it, large
// blocks that malloc maps separately are counted in hblkhd and not in uordblks, hence the sum.
size_t heapInUse()
{
#ifdef HW_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

} // namespace robust
