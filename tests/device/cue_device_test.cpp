// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The sound cues through the sound layer as the game plays them, at a null
// sink: nothing at the server before the first call, then a stream of
// their own with the accessibility role, the tone at each pitch asked for,
// the warning and the short sounds; and a sound server that stalls or
// vanishes never holds up a call.

#include "device_fixture.h"
#include "platform/sound/cue_player.h"
#include "platform/sound/sound_thread.h"
#include "sound_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using platform::CuePlayer;
using platform::CueSound;
using sound_test::kMonitorRate;
using sound_test::kWaitMs;
using sound_test::strengthOf;

namespace {

constexpr int64_t kWindow = kMonitorRate / 50; // 20 ms

class CuesAtTheDevice : public sound_test::AtTheDevice {
protected:
    // Waits until the last 20 ms recorded hold `hz` (or, with hz 0,
    // nothing at all).
    static bool hears(double hz)
    {
        return recorder().waitFor(
            [hz](const auto& s) {
                const int64_t from = int64_t(s.size()) - kWindow;
                if (from < 0)
                    return false;
                return hz > 0 ? strengthOf(s, from, kWindow, hz) > 0.1 : sound_test::levelOf(s, from, kWindow) == 0;
            },
            kWaitMs);
    }

    // Waits until the server lists a stream whose properties hold `text`.
    static bool listed(const QString& text)
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (!server().sinkInputs().contains(text)) {
            if (deadline.hasExpired())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

} // namespace

TEST_F(CuesAtTheDevice, NothingBeforeTheFirstCallThenAStreamOfTheirOwn)
{
    CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
    ASSERT_TRUE(platform::sound::waitForSoundThread(kWaitMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what would come, has come
    EXPECT_FALSE(server().sinkInputs().contains(QStringLiteral("media.role")));
    cues.setTone(440);
    ASSERT_TRUE(listed(QStringLiteral("media.role = \"a11y\""))) << qPrintable(server().sinkInputs());
    const QString inputs = server().sinkInputs();
    EXPECT_TRUE(inputs.contains(QStringLiteral("application.name = \"ホシワタリ\""))) << qPrintable(inputs);
    EXPECT_TRUE(inputs.contains(QStringLiteral("media.name = \"音の手がかり\""))) << qPrintable(inputs);
    EXPECT_TRUE(hears(440));
}

// In English the mixer names the game and the cues' stream in English.
TEST_F(CuesAtTheDevice, TheMixerNamesThemInThePlayersLanguage)
{
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(HW_CATALOGUE_DIR "/hoshiwatari_en.qm")));
    QCoreApplication::installTranslator(&english);
    {
        CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
        cues.setTone(440);
        ASSERT_TRUE(listed(QStringLiteral("media.role = \"a11y\""))) << qPrintable(server().sinkInputs());
        const QString inputs = server().sinkInputs();
        EXPECT_TRUE(inputs.contains(QStringLiteral("application.name = \"Hoshiwatari\""))) << qPrintable(inputs);
        EXPECT_TRUE(inputs.contains(QStringLiteral("media.name = \"Sound cues\""))) << qPrintable(inputs);
        cues.setTone(0);
    }
    QCoreApplication::removeTranslator(&english);
}

TEST_F(CuesAtTheDevice, EachCallIsHeard)
{
    CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
    for (const double hz : {440.0, 660.0, 330.0, 987.0}) {
        cues.setTone(hz);
        EXPECT_TRUE(hears(hz)) << hz << " Hz";
    }
    cues.setTone(0);
    EXPECT_TRUE(hears(0)) << "silence after the tone";
    cues.setWarning(4, 1000);
    EXPECT_TRUE(hears(1000)) << "the warning";
    cues.setWarning(0, 0);
    EXPECT_TRUE(hears(0)) << "silence after the warning";
    cues.play(CueSound::Goal);
    EXPECT_TRUE(hears(523.25)) << "the goal's first note";
    EXPECT_TRUE(hears(1046.5)) << "the goal's last note";
    EXPECT_TRUE(hears(0)) << "silence after the goal";
}

// With nothing to hear for a while the stream is paused, even while the
// game goes on asking for silence, and the next cue brings it back at once.
TEST_F(CuesAtTheDevice, PausedWhileSilentBackAtTheNextCue)
{
    CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
    cues.setTone(440);
    ASSERT_TRUE(hears(440));
    const QDeadlineTimer deadline(kWaitMs);
    while (!server().sinkInputs().contains(QStringLiteral("Corked: yes"))) {
        ASSERT_FALSE(deadline.hasExpired()) << "never paused: " << qPrintable(server().sinkInputs());
        cues.setTone(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    cues.setTone(660);
    EXPECT_TRUE(hears(660));
    EXPECT_TRUE(server().sinkInputs().contains(QStringLiteral("Corked: no")));
}

// The loudness the player chooses reaches the sink: a quarter of the
// tone's strength at 0.25, all of it again at 1.
TEST_F(CuesAtTheDevice, TheLoudnessChosenIsTheLoudnessHeard)
{
    CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
    cues.setTone(440);
    ASSERT_TRUE(hears(440));
    // Its strength once steady: the same in the last two windows.
    double full = 0;
    ASSERT_TRUE(recorder().waitFor(
        [&](const auto& s) {
            const int64_t end = int64_t(s.size());
            if (end < 2 * kWindow)
                return false;
            full = strengthOf(s, end - kWindow, kWindow, 440);
            const double before = strengthOf(s, end - 2 * kWindow, kWindow, 440);
            return full > 0.1 && std::abs(full - before) < 0.005 * full;
        },
        kWaitMs));
    for (const double level : {0.25, 1.0}) {
        cues.setVolume(level);
        double heard = 0;
        EXPECT_TRUE(recorder().waitFor(
            [&](const auto& s) {
                heard = strengthOf(s, int64_t(s.size()) - kWindow, kWindow, 440);
                return std::abs(heard - full * level) < 0.03 * full;
            },
            kWaitMs))
            << "at " << level << ": " << heard << " of " << full;
    }
}

// A server frozen while the cues play, then gone: the calls go on, and the
// sound thread keeps carrying them out at once.
TEST(CuesAtAStalledServer, NeverHoldACall)
{
    sound_test::SoundServer server;
    if (!server.failure().isEmpty())
        GTEST_SKIP() << qPrintable(server.failure());
    CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
    cues.setTone(440);
    const QDeadlineTimer deadline(kWaitMs);
    while (!server.sinkInputs().contains(QStringLiteral("a11y")) && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "gone" : "frozen");
        if (gone)
            server.kill();
        else
            server.freeze();
        for (int i = 0; i < 300; ++i) {
            cues.setTone(200 + i);
            cues.setWarning(i % 10, 800);
            if (i % 50 == 0)
                cues.play(CueSound::Beat);
        }
        // Carried out, whatever the server does: a call that waited for
        // it would wait as long as it is frozen.
        EXPECT_TRUE(platform::sound::waitForSoundThread(kWaitMs));
    }
}
