// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The samples the stream reads the tune from: where reads start, where they
// end, and what a rewind does.

#include "platform/sound/pcm_source.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using platform::sound::PcmSource;

namespace {

constexpr int kFrameBytes = 4;

// Frame i holds the number i, so any slice tells where it was read from.
QByteArray numberedFrames(int32_t count)
{
    QByteArray bytes(count * kFrameBytes, '\0');
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(bytes.data() + i * kFrameBytes, &i, kFrameBytes);
    return bytes;
}

int32_t frameAt(const QByteArray& bytes, qsizetype frame)
{
    int32_t v = 0;
    std::memcpy(&v, bytes.constData() + frame * kFrameBytes, kFrameBytes);
    return v;
}

// One read of up to `chunk` bytes, as the stream makes it.
QByteArray readSome(PcmSource& source, qint64 chunk)
{
    QByteArray part(qsizetype(chunk), '\0');
    part.resize(qsizetype(source.read(part.data(), chunk)));
    return part;
}

QByteArray readAll(PcmSource& source, qint64 chunk)
{
    QByteArray all;
    for (;;) {
        const QByteArray part = readSome(source, chunk);
        if (part.isEmpty())
            return all;
        all += part;
    }
}

} // namespace

// Reading through in chunks of any size yields exactly the decoded frames,
// whole frames at a time, and then the end.
TEST(PcmSource, ReadsEveryFrameOnceThenEnds)
{
    const QByteArray data = numberedFrames(1000);
    for (const qint64 chunk : {4, 6, 7, 400, 4096, 100000}) {
        SCOPED_TRACE(chunk);
        PcmSource source(data, kFrameBytes);
        QByteArray all;
        for (;;) {
            const QByteArray part = readSome(source, chunk);
            if (part.isEmpty())
                break;
            EXPECT_EQ(part.size() % kFrameBytes, 0);
            all += part;
        }
        EXPECT_EQ(all, data);
        EXPECT_EQ(readSome(source, chunk).size(), 0);
    }
}

// A request smaller than one frame gets nothing, but it is not the end:
// the next whole frame is still the first.
TEST(PcmSource, ShortRequestIsNotTheEnd)
{
    const QByteArray data = numberedFrames(10);
    PcmSource source(data, kFrameBytes);
    EXPECT_EQ(readSome(source, kFrameBytes - 1).size(), 0);
    EXPECT_EQ(readAll(source, kFrameBytes), data);
}

// Between reads (the sink stopped) the place is kept: reading on continues
// exactly where it left off.
TEST(PcmSource, ReadingOnContinuesWhereItStopped)
{
    const QByteArray data = numberedFrames(1000);
    PcmSource source(data, kFrameBytes);
    const QByteArray first = readSome(source, 1200);
    ASSERT_EQ(first.size(), 1200);
    const QByteArray rest = readAll(source, 333 * kFrameBytes);
    EXPECT_EQ(first + rest, data);
}

// Rewinding in the middle, at the end and before any read always makes the
// next read start at frame 0 and run through the whole tune again.
TEST(PcmSource, RewindStartsOverFromAnyPlace)
{
    const QByteArray data = numberedFrames(500);
    for (const qint64 readBefore : {0, 40, 1996, 2000}) {
        SCOPED_TRACE(readBefore);
        PcmSource source(data, kFrameBytes);
        readSome(source, readBefore);
        source.rewind();
        EXPECT_EQ(readAll(source, 256), data);
    }
}

// Past the end the start follows for the lookahead, in whole frames and
// never more than the samples themselves, then the end.
TEST(PcmSource, PastTheEndTheStartFollowsForTheLookahead)
{
    const QByteArray data = numberedFrames(100);
    const struct {
        qint64 lookahead;
        qint64 heard; // bytes of the start after the end
    } cases[] = {{0, 0}, {kFrameBytes, kFrameBytes}, {7, kFrameBytes}, {40 * kFrameBytes, 40 * kFrameBytes},
                 {100 * kFrameBytes, 100 * kFrameBytes}, {100000, 100 * kFrameBytes}, {-8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lookahead);
        for (const qint64 chunk : {4, 12, 300, 4096}) {
            SCOPED_TRACE(chunk);
            PcmSource source(data, kFrameBytes, c.lookahead);
            EXPECT_EQ(readAll(source, chunk), data + data.left(c.heard));
        }
    }
}

// A late restart: the start read past the end becomes the tune's own, and
// reading goes on from there without a jump; before the end there is
// nothing to carry on, and a rewind still starts over.
TEST(PcmSource, CarryOnKeepsTheStartReadPastTheEnd)
{
    const QByteArray data = numberedFrames(100);
    const qint64 lookahead = 30 * kFrameBytes;
    for (const qint64 pastTheEnd : {0, 1 * kFrameBytes, 17 * kFrameBytes, 30 * kFrameBytes}) {
        SCOPED_TRACE(pastTheEnd);
        PcmSource source(data, kFrameBytes, lookahead);
        const QByteArray first = readSome(source, data.size() + pastTheEnd);
        ASSERT_EQ(first, data + data.left(pastTheEnd));
        EXPECT_EQ(source.position(), data.size() + pastTheEnd);
        EXPECT_TRUE(source.carryOn());
        EXPECT_EQ(source.position(), pastTheEnd);
        EXPECT_EQ(first + readAll(source, 7 * kFrameBytes), data + data + data.left(lookahead));
    }
    PcmSource before(data, kFrameBytes, lookahead);
    readSome(before, data.size() - kFrameBytes);
    EXPECT_FALSE(before.carryOn());
    EXPECT_EQ(readAll(before, 256), data.right(kFrameBytes) + data.left(lookahead));
    PcmSource rewound(data, kFrameBytes, lookahead);
    readSome(rewound, data.size() + 5 * kFrameBytes);
    rewound.rewind();
    EXPECT_FALSE(rewound.carryOn());
    EXPECT_EQ(readAll(rewound, 256), data + data.left(lookahead));
}

// The game's thread rewinds while the sound thread reads: every read is one
// unbroken run of frames that either goes on from the previous read or
// starts at frame 0, never a mix of the old place and the new one.
TEST(PcmSource, RewindWhileReadingLandsCleanly)
{
    const QByteArray data = numberedFrames(4000);
    PcmSource source(data, kFrameBytes);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> misplaced{0};
    std::atomic<int> reads{0};
    // Only a rewind moves the place, and only to the start: right after
    // one there is always something to read.
    std::atomic<bool> stuck{false};
    std::thread reader([&] {
        int32_t last = -1;
        bool rewound = false;
        while (!done.load()) {
            const QByteArray part = readSome(source, 64 * kFrameBytes);
            if (part.isEmpty()) {
                if (rewound) {
                    stuck.store(true);
                    return;
                }
                source.rewind();
                rewound = true;
                last = -1;
                continue;
            }
            rewound = false;
            reads.fetch_add(1);
            const int32_t first = frameAt(part, 0);
            if (first != 0 && first != last + 1)
                misplaced.fetch_add(1);
            for (qsizetype f = 1; f < part.size() / kFrameBytes; ++f)
                if (frameAt(part, f) != frameAt(part, f - 1) + 1)
                    torn.fetch_add(1);
            last = frameAt(part, part.size() / kFrameBytes - 1);
        }
    });
    for (int i = 0; !stuck.load() && (i < 20000 || reads.load() < 1000); ++i) {
        source.rewind();
        std::this_thread::yield();
    }
    done.store(true);
    reader.join();
    EXPECT_FALSE(stuck.load());
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(misplaced.load(), 0);
}
