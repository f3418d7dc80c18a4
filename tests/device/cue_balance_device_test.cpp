// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The cues against the tune, at a null sink, played as the game plays them
// (the tune through TunePlayer, the cues through CuePlayer): during a
// flight the tune steps back and the height tone stands well above it in
// the tone's own range; the tune comes back to exactly its volume once the
// cues are over. Every short sound comes in and goes out without a click,
// and the low warning sounds where a laptop's speaker still plays it,
// apart from the tone.

#include "assets/tune.h"
#include "device_fixture.h"
#include "media/sound_cues.h"
#include "platform/sound/cue_player.h"
#include "platform/sound/cue_voice.h"
#include "platform/sound/tune_player.h"
#include "sound_server.h"
#include "timbre.h"
#include "wave_files.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

using platform::CuePlayer;
using platform::CueSound;
using sound_test::kMonitorRate;
using sound_test::kWaitMs;
using sound_test::levelBetween;

namespace {

constexpr int64_t kMs = kMonitorRate / 1000;
// A band this wide around a steady tone holds it whole (the window's main
// lobe is 40 Hz either side at 100 ms).
constexpr double kToneBandHz = 60;

double dB(double ratio)
{
    return 20 * std::log10(std::max(ratio, 1e-12));
}

class CueBalanceAtTheDevice : public sound_test::AtTheDevice {
protected:
    // Waits until the last 20 ms recorded hold `hz`.
    static bool hears(double hz)
    {
        return recorder().waitFor(
            [hz](const auto& s) {
                const int64_t window = 20 * kMs;
                return int64_t(s.size()) >= window && sound_test::strengthOf(s, int64_t(s.size()) - window, window, hz) > 0.1;
            },
            kWaitMs);
    }

    // The tune's stream as `pactl list sink-inputs` shows it; empty while
    // there is none.
    static QString tuneStream()
    {
        for (const QString& input : server().sinkInputs().split(QStringLiteral("Sink Input #")))
            if (input.contains(QStringLiteral("media.name = \"ＢＧＭ\"")))
                return input;
        return {};
    }

    // The tune's volume at the server, as pactl writes it ("65536 / 100%").
    static QString tuneVolume()
    {
        static const QRegularExpression volume(QStringLiteral("Volume: mono: *(\\d+ / *\\d+%)"));
        const QRegularExpressionMatch m = volume.match(tuneStream());
        return m.hasMatch() ? m.captured(1) : QString();
    }

    // Sets the tune's volume as a player does in the desktop's mixer.
    static bool setTuneVolume(const QString& volume)
    {
        static const QRegularExpression number(QStringLiteral("^(\\d+)"));
        const QRegularExpressionMatch m = number.match(tuneStream());
        return m.hasMatch() &&
               QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-sink-input-volume"), m.captured(1), volume}) == 0;
    }

    static bool waitUntil(const std::function<bool()>& condition)
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

// The game's tune, written where the test can open it.
QString writeTune(const QTemporaryDir& dir)
{
    const std::vector<int16_t> samples = tune::render();
    const QString path = dir.filePath(QStringLiteral("o.wav"));
    const bool written = sound_test::writeWave(
        path, {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, tune::kSampleRate, int64_t(samples.size())},
        [&samples](int64_t i, int) { return float(samples[size_t(i)] / 32768.0); });
    return written ? path : QString();
}

// The game's own tune, written into `dir`, opened and played as the game
// does.
bool playTune(platform::TunePlayer& player, const QTemporaryDir& dir)
{
    const QString path = writeTune(dir);
    if (path.isEmpty())
        return false;
    player.setFileName(path);
    player.command(QStringLiteral("open"));
    player.command(QStringLiteral("play"));
    return true;
}

} // namespace

// A flight's heights from the bottom to the top, each held a second over
// the playing tune: in every 100 ms the tone stands at least 10 dB above
// all the tune holds in the tone's range. The tune is still heard behind
// it, and after the flight it is back at the very volume it had.
TEST_F(CueBalanceAtTheDevice, TheToneStandsWellAboveTheTuneDuringAFlight)
{
    QTemporaryDir dir;
    platform::TunePlayer tunePlayer(QStringLiteral(HW_SOUND_MODULE));
    ASSERT_TRUE(playTune(tunePlayer, dir));
    ASSERT_TRUE(waitUntil([] { return !tuneVolume().isEmpty(); })) << qPrintable(server().sinkInputs());
    const QString volumeBefore = tuneVolume();
    // Two seconds of the tune alone, past its first notes.
    ASSERT_TRUE(recorder().waitForMore(2 * kMonitorRate, kWaitMs));
    const int64_t aloneFrom = recorder().size();
    ASSERT_TRUE(recorder().waitForMore(2 * kMonitorRate, kWaitMs));

    CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
    struct Held {
        double hz;
        int64_t from;
    };
    std::vector<Held> flight;
    for (int step = 0; step <= 4; ++step) {
        const double hz = cues::kLowestToneHz * std::pow(cues::kHighestToneHz / cues::kLowestToneHz, step / 4.0);
        cues.setTone(hz);
        ASSERT_TRUE(hears(hz)) << hz << " Hz";
        flight.push_back({hz, recorder().size()});
        ASSERT_TRUE(recorder().waitForMore(kMonitorRate, kWaitMs));
    }
    const QString volumeDuring = tuneVolume();
    cues.setTone(0);
    const std::vector<int16_t> s = recorder().samples();
    const auto tuneInBand = [&s](int64_t from, int64_t count, double toneHz) {
        const double below = levelBetween(s, kMonitorRate, from, count, cues::kLowestToneHz, toneHz - kToneBandHz);
        const double above = levelBetween(s, kMonitorRate, from, count, toneHz + kToneBandHz, cues::kHighestToneHz);
        return std::hypot(below, above);
    };

    constexpr int64_t kWindow = 100 * kMs;
    double tuneAlone = 0;
    for (int64_t at = aloneFrom; at + kWindow <= aloneFrom + 2 * kMonitorRate; at += kWindow)
        tuneAlone = std::max(tuneAlone, levelBetween(s, kMonitorRate, at, kWindow, cues::kLowestToneHz, cues::kHighestToneHz));
    ASSERT_GT(tuneAlone, 0.01) << "the tune plays in the tone's range";
    double tuneBehind = 0;
    double leastMargin = 1000;
    for (const Held& held : flight) {
        double least = 1000;
        for (int64_t at = held.from; at + kWindow <= held.from + kMonitorRate; at += kWindow) {
            const double tone = levelBetween(s, kMonitorRate, at, kWindow, held.hz - kToneBandHz, held.hz + kToneBandHz);
            const double tune = tuneInBand(at, kWindow, held.hz);
            tuneBehind = std::max(tuneBehind, tune);
            least = std::min(least, dB(tone / tune));
        }
        EXPECT_GE(least, 10.0) << "dB of the tone at " << held.hz << " Hz over the tune, at the least";
        leastMargin = std::min(leastMargin, least);
    }
    EXPECT_GT(dB(tuneBehind / tuneAlone), -30.0) << "the tune stepped back, not gone";
    std::printf("the tune in the tone's range: alone %.1f dBFS, during the flight %.1f dBFS at its loudest; "
                "the tone %.1f dB above it at the least\n",
                dB(tuneAlone), dB(tuneBehind), leastMargin);

    // The flight over, the tune comes back to the volume it had.
    EXPECT_NE(volumeDuring, volumeBefore) << "the tune's volume during the flight";
    EXPECT_TRUE(waitUntil([&volumeBefore] { return tuneVolume() == volumeBefore; }))
        << qPrintable(tuneVolume()) << " after the flight, " << qPrintable(volumeBefore) << " before";
    tunePlayer.command(QStringLiteral("close"));
}

// A volume the player has given the tune in the desktop's mixer: stepped
// back from during the flight, and the tune back at it afterwards.
TEST_F(CueBalanceAtTheDevice, TheMixersVolumeForTheTuneIsKept)
{
    QTemporaryDir dir;
    platform::TunePlayer tunePlayer(QStringLiteral(HW_SOUND_MODULE));
    ASSERT_TRUE(playTune(tunePlayer, dir));
    ASSERT_TRUE(waitUntil([] { return !tuneVolume().isEmpty(); })) << qPrintable(server().sinkInputs());
    ASSERT_TRUE(setTuneVolume(QStringLiteral("60%")));
    ASSERT_TRUE(waitUntil([] { return tuneVolume().endsWith(QStringLiteral(" 60%")); })) << qPrintable(tuneVolume());
    const QString chosen = tuneVolume();
    CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
    cues.setTone(cues::kLowestToneHz);
    ASSERT_TRUE(hears(cues::kLowestToneHz));
    EXPECT_TRUE(waitUntil([&chosen] { return tuneVolume() != chosen; })) << "not stepped back from " << qPrintable(chosen);
    const QString during = tuneVolume();
    cues.setTone(0);
    EXPECT_TRUE(waitUntil([&chosen] { return tuneVolume() == chosen; }))
        << qPrintable(tuneVolume()) << " after the flight, " << qPrintable(during) << " during it, " << qPrintable(chosen)
        << " chosen";
    tunePlayer.command(QStringLiteral("close"));
}

namespace {

// Where in s, from `from` on and within `search` samples, the window
// `alone` begins: the lag at which the first 40 ms it holds of its sound
// agree best with s. The tune and the tone under it agree with neither.
int64_t onsetOf(const std::vector<int16_t>& s, int64_t from, int64_t search, const std::vector<int16_t>& alone)
{
    const auto sounds = std::find_if(alone.begin(), alone.end(), [](int16_t v) { return v != 0; });
    const int64_t lead = sounds - alone.begin();
    const int64_t length = std::min<int64_t>(40 * kMs, int64_t(alone.size()) - lead);
    int64_t best = from;
    double bestAgreement = -1;
    for (int64_t at = from; at < from + search && at + lead + length <= int64_t(s.size()); ++at) {
        double agreement = 0;
        for (int64_t i = 0; i < length; ++i)
            agreement += double(s[size_t(at + lead + i)]) * alone[size_t(lead + i)];
        if (agreement > bestAgreement) {
            bestAgreement = agreement;
            best = at;
        }
    }
    return best;
}

// The powers of the window, the tone's bins left out.
std::vector<double> powersBesideTheTone(const std::vector<int16_t>& s, int64_t from, int64_t count, double loHz,
                                        double hiHz, double toneHz)
{
    std::vector<double> powers = sound_test::powersOf(s, kMonitorRate, from, count, loHz, hiHz);
    const double binHz = double(kMonitorRate) / double(count);
    for (size_t i = 0; i < powers.size(); ++i)
        if (std::abs(std::ceil(loHz / binHz) * binHz + double(i) * binHz - toneHz) <= kToneBandHz)
            powers[i] = 0;
    return powers;
}

// The centre of the energy of powers from loHz on, `binHz` apart.
double centroidOf(const std::vector<double>& powers, double loHz, double binHz)
{
    double weighted = 0;
    double total = 0;
    for (size_t i = 0; i < powers.size(); ++i) {
        weighted += (std::ceil(loHz / binHz) * binHz + double(i) * binHz) * powers[i];
        total += powers[i];
    }
    return total > 0 ? weighted / total : 0;
}

} // namespace

// During a flight over the tune, each short sound keeps its colour: the
// centre of what it adds to the tune and the tone lies within a fifth of its
// centre alone, over 100 ms from its start on, and what it adds there is
// four times what the tune holds beside the tone.
TEST_F(CueBalanceAtTheDevice, EachShortSoundKeepsItsColourOverTheTune)
{
    QTemporaryDir dir;
    platform::TunePlayer tunePlayer(QStringLiteral(HW_SOUND_MODULE));
    ASSERT_TRUE(playTune(tunePlayer, dir));
    ASSERT_TRUE(waitUntil([] { return !tuneVolume().isEmpty(); }));
    ASSERT_TRUE(recorder().waitForMore(kMonitorRate, kWaitMs));
    CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
    constexpr double kToneHz = 800;
    cues.setTone(kToneHz);
    ASSERT_TRUE(hears(kToneHz));
    constexpr double kLoHz = 100;
    constexpr double kHiHz = 8000;
    constexpr int64_t kWindow = 100 * kMs;
    constexpr int64_t kLead = 30 * kMs;
    constexpr double kBinHz = double(kMonitorRate) / double(kWindow);
    for (const CueSound sound : {CueSound::Beat, CueSound::CountedBeat, CueSound::TenthUnit, CueSound::Melting,
                                 CueSound::FallDeath, CueSound::WingsGoneDeath, CueSound::Goal}) {
        SCOPED_TRACE(int(sound));
        // Alone, straight from the voice, in the middle of the window
        // rather than at its edge, where the window fades everything out.
        platform::sound::CueVoice voice(kMonitorRate);
        std::vector<int16_t> alone(static_cast<size_t>(kMonitorRate / 2));
        voice.render(alone.data(), int(kLead));
        voice.play(sound);
        voice.render(alone.data() + kLead, int(int64_t(alone.size()) - kLead));
        // The window: from kLead before it is first heard (a chime rings out
        // a little after it is asked for).
        const int64_t window = (std::find_if(alone.begin(), alone.end(), [](int16_t v) { return v != 0; }) - alone.begin()) - kLead;
        const double aloneCentre = centroidOf(powersBesideTheTone(alone, window, kWindow, kLoHz, kHiHz, kToneHz), kLoHz, kBinHz);

        ASSERT_TRUE(recorder().waitForMore(300 * kMs, kWaitMs)); // the last sound gone
        const int64_t mark = recorder().size();
        cues.play(sound);
        const int64_t span = int64_t((platform::sound::CueVoice::lengthOf(sound) + 0.3) * kMonitorRate);
        ASSERT_TRUE(recorder().waitForMore(span, kWaitMs));
        const std::vector<int16_t> s = recorder().samples();
        // Where `alone` starts at the sink.
        const int64_t onset = onsetOf(s, mark - kLead, 250 * kMs, alone);
        const std::vector<double> before = powersBesideTheTone(s, mark - kWindow, kWindow, kLoHz, kHiHz, kToneHz);
        std::vector<double> added = powersBesideTheTone(s, onset + window, kWindow, kLoHz, kHiHz, kToneHz);
        ASSERT_EQ(added.size(), before.size());
        double tune = 0;
        double its = 0;
        for (size_t i = 0; i < added.size(); ++i) {
            tune += before[i];
            added[i] = std::max(0.0, added[i] - before[i]);
            its += added[i];
        }
        const double centre = centroidOf(added, kLoHz, kBinHz);
        EXPECT_NEAR(centre / aloneCentre, 1.0, 0.2) << centre << " Hz over the tune, " << aloneCentre << " Hz alone";
        EXPECT_GT(its, 4.0 * tune) << "what it adds against the tune";
        std::printf("sound %d over the tune: centre %.0f Hz (alone %.0f Hz), %.1f dB over the tune\n", int(sound),
                    centre, aloneCentre, 10 * std::log10(its / tune));
    }
    cues.setTone(0);
    tunePlayer.command(QStringLiteral("close"));
}

// Each short sound played over the tone, as in a flight: from the call to
// its end nothing sounds above 7 kHz within 60 dB of the tone's level, at
// its onset nor anywhere else; a step in the samples would.
TEST_F(CueBalanceAtTheDevice, EachShortSoundComesInAndGoesOutWithoutAClick)
{
    CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
    constexpr double kToneHz = 800;
    cues.setTone(kToneHz);
    ASSERT_TRUE(hears(kToneHz));
    ASSERT_TRUE(recorder().waitForMore(200 * kMs, kWaitMs));
    const std::vector<int16_t> steady = recorder().samples();
    const double tone = levelBetween(steady, kMonitorRate, int64_t(steady.size()) - 100 * kMs, 100 * kMs,
                                     kToneHz - kToneBandHz, kToneHz + kToneBandHz);
    ASSERT_GT(tone, 0.05);
    for (const CueSound sound : {CueSound::Beat, CueSound::CountedBeat, CueSound::TenthUnit, CueSound::Melting,
                                 CueSound::FallDeath, CueSound::WingsGoneDeath, CueSound::Goal}) {
        SCOPED_TRACE(int(sound));
        const int64_t mark = recorder().size();
        cues.play(sound);
        const int64_t span = int64_t((platform::sound::CueVoice::lengthOf(sound) + 0.4) * kMonitorRate);
        ASSERT_TRUE(recorder().waitForMore(span, kWaitMs));
        const std::vector<int16_t> s = recorder().samples();
        // It did sound: the sound has come within the span.
        double loudest = 0;
        double high = 0;
        for (int64_t at = mark; at + 5 * kMs <= mark + span; at += kMs) {
            loudest = std::max(loudest, sound_test::levelOf(s, at, 5 * kMs));
            high = std::max(high, sound_test::levelAbove(s, kMonitorRate, at, 5 * kMs, 7000));
        }
        EXPECT_GT(loudest, 1.2 * tone) << "the sound came over the tone";
        EXPECT_LT(dB(high / tone), -60.0) << "dB above 7 kHz against the tone";
        std::printf("sound %d: above 7 kHz %.1f dB under the tone\n", int(sound), -dB(high / tone));
    }
    cues.setTone(0);
}

// The low warning at the sink: its pitch at 300 Hz or above, where small
// speakers still sound, and a fourth or more under the tone's lowest.
TEST_F(CueBalanceAtTheDevice, TheLowWarningSoundsHighEnoughAndApartFromTheTone)
{
    CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
    cues.setTone(cues::kLowestToneHz);
    ASSERT_TRUE(hears(cues::kLowestToneHz));
    ASSERT_TRUE(recorder().waitForMore(100 * kMs, kWaitMs));
    std::vector<int16_t> s = recorder().samples();
    const double lowestTone = sound_test::peakOf(s, kMonitorRate, int64_t(s.size()) - 100 * kMs, 100 * kMs, 50, 4000);
    cues.setTone(0);
    cues.setWarning(cues::kFastestWarning, cues::kBottomWarningHz);
    ASSERT_TRUE(hears(cues::kBottomWarningHz));
    // A pulse's loudest 20 ms, from a moment on when the tone, told to stop
    // with the warning's start, has had 100 ms to fade (the warning may be
    // heard while its last few milliseconds still sound).
    ASSERT_TRUE(recorder().waitForMore(600 * kMs, kWaitMs));
    s = recorder().samples();
    const int64_t end = int64_t(s.size());
    int64_t pulse = end - 500 * kMs;
    for (int64_t at = pulse; at + 20 * kMs <= end; at += kMs)
        if (sound_test::levelOf(s, at, 20 * kMs) > sound_test::levelOf(s, pulse, 20 * kMs))
            pulse = at;
    const double warning = sound_test::peakOf(s, kMonitorRate, pulse, 20 * kMs, 50, 4000);
    cues.setWarning(0, 0);
    EXPECT_GE(warning, 300.0);
    EXPECT_LE(warning, lowestTone * 0.75 * 1.01) << "the tone's lowest is " << lowestTone << " Hz";
}

// A change that comes a moment after the one before it, while the stream is
// being made again from the first: both are heard. The tone told to stop,
// and the warning started a millisecond later, leave the warning alone.
TEST_F(CueBalanceAtTheDevice, AChangeRightAfterAnotherKeepsBoth)
{
    CuePlayer cues(QStringLiteral(HW_SOUND_MODULE));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        cues.setWarning(0, 0);
        cues.setTone(cues::kLowestToneHz);
        ASSERT_TRUE(hears(cues::kLowestToneHz));
        cues.setTone(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cues.setWarning(cues::kFastestWarning, cues::kBottomWarningHz);
        ASSERT_TRUE(hears(cues::kBottomWarningHz));
        // Well past the moment both are made: 400 ms of the warning alone.
        ASSERT_TRUE(recorder().waitForMore(700 * kMs, kWaitMs));
        const std::vector<int16_t> s = recorder().samples();
        const int64_t end = int64_t(s.size());
        int toneWindows = 0;
        for (int64_t at = end - 400 * kMs; at + 20 * kMs <= end; at += 20 * kMs) {
            const double peak = sound_test::peakOf(s, kMonitorRate, at, 20 * kMs, 50, 4000);
            if (std::abs(peak / cues::kLowestToneHz - 1) < 0.04)
                ++toneWindows;
        }
        EXPECT_EQ(toneWindows, 0) << "the tone came back: the change that stopped it was lost";
    }
    cues.setWarning(0, 0);
}
