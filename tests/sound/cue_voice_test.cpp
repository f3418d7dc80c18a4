// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The sound cues' synthesis, measured from the samples it makes: the tone's
// pitch and its glide, the warning's rate and pitch, and each short sound's
// own shape.

#include "platform/sound/cue_voice.h"
#include "measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using platform::CueSound;
using platform::sound::CueVoice;
using sound_test::levelOf;
using sound_test::pitchOf;
using sound_test::Samples;
using sound_test::strengthOf;

namespace {

constexpr int kRate = 48000;
constexpr int64_t kMs = kRate / 1000;

// Renders `ms` milliseconds and `extra` samples more onto s.
void renderInto(CueVoice& voice, Samples& s, int ms, int extra = 0)
{
    const size_t at = s.size();
    const int frames = int(ms * kMs) + extra;
    s.resize(at + size_t(frames));
    voice.render(s.data() + at, frames);
}

// The largest step from one sample to the next: a click shows as a step
// far larger than the steepest slope of the sines that sound.
int largestStep(const Samples& s)
{
    int step = 0;
    for (size_t i = 1; i < s.size(); ++i)
        step = std::max(step, std::abs(int(s[i]) - int(s[i - 1])));
    return step;
}

// The steepest slope of a sine of `hz` at `level` of full scale, per sample;
// the tone and the warning sound at less than a fifth of full scale.
double slopeOf(double hz, double level)
{
    return 2 * M_PI * hz / kRate * level * 32767;
}

} // namespace

TEST(CueVoice, ToneSoundsAtItsPitch)
{
    for (const double hz : {110.0, 261.6, 440.0, 987.8, 1500.0}) {
        SCOPED_TRACE(hz);
        CueVoice voice(kRate);
        voice.setTone(hz);
        Samples s;
        renderInto(voice, s, 200);
        EXPECT_NEAR(pitchOf(s, kRate, 50 * kMs, 150 * kMs, 50, 3000), hz, 1.0);
        EXPECT_GT(levelOf(s, 50 * kMs, 150 * kMs), 0.1);
        EXPECT_FALSE(voice.silent());
    }
}

// A new pitch is reached within 15 ms, by a glide: no sample steps further
// than the higher sine's slope allows, and from the old pitch to the new
// one there is never silence.
TEST(CueVoice, ToneGlidesToEachNewPitchWithoutAClick)
{
    const struct {
        double from, to;
    } glides[] = {{400, 800}, {800, 400}, {220, 230}, {1000, 150}};
    for (const auto& g : glides) {
        SCOPED_TRACE(testing::Message() << g.from << " → " << g.to);
        CueVoice voice(kRate);
        voice.setTone(g.from);
        Samples s;
        // Changed off a zero crossing, where a jump would show.
        renderInto(voice, s, 100);
        renderInto(voice, s, 0, 37);
        voice.setTone(g.to);
        renderInto(voice, s, 100);
        EXPECT_NEAR(pitchOf(s, kRate, 115 * kMs, 85 * kMs, 50, 3000), g.to, 1.0);
        EXPECT_LE(largestStep(s), slopeOf(std::max(g.from, g.to), 0.2) * 1.05);
        for (int64_t at = 60 * kMs; at < 180 * kMs; at += 5 * kMs)
            EXPECT_GT(levelOf(s, at, 20 * kMs), 0.1) << at / kMs << " ms";
        // Within 15 ms the new pitch is the stronger by far.
        const int64_t settled = 115 * kMs;
        EXPECT_GT(strengthOf(s, kRate, settled, 20 * kMs, g.to), 0.15);
        if (std::abs(g.to - g.from) > 100) {
            EXPECT_LT(strengthOf(s, kRate, settled, 20 * kMs, g.from), 0.02);
        }
    }
}

// Off, the tone fades out and the voice goes silent; on again, it fades in.
TEST(CueVoice, ToneStartsAndStopsWithoutAClick)
{
    CueVoice voice(kRate);
    EXPECT_TRUE(voice.silent());
    Samples s;
    renderInto(voice, s, 20);
    voice.setTone(880);
    // Stopped off a zero crossing, where a cut would show.
    renderInto(voice, s, 50, 13);
    voice.setTone(0);
    renderInto(voice, s, 50);
    EXPECT_TRUE(voice.silent());
    EXPECT_LE(largestStep(s), slopeOf(880, 0.2) * 1.05);
    EXPECT_EQ(levelOf(s, 0, 20 * kMs), 0);
    EXPECT_GT(levelOf(s, 25 * kMs, 40 * kMs), 0.1);
    EXPECT_EQ(levelOf(s, 80 * kMs, 40 * kMs), 0);
    // From silence a tone starts at its own pitch: no glide up from nothing.
    voice.setTone(300);
    Samples again;
    renderInto(voice, again, 30);
    EXPECT_NEAR(pitchOf(again, kRate, 5 * kMs, 25 * kMs, 50, 3000), 300, 3.0);
}

// The warning pulses at its rate and pitch, over the tone; it starts with a
// pulse at once, and stopped it ends with the pulse that sounds.
TEST(CueVoice, WarningPulsesAtItsRate)
{
    const struct {
        double perSecond, hz;
    } warnings[] = {{1.5, 1200}, {4, 1000}, {8, 700}, {15, 1500}};
    for (const auto& w : warnings) {
        SCOPED_TRACE(testing::Message() << w.perSecond << " a second at " << w.hz << " Hz");
        CueVoice voice(kRate);
        voice.setWarning(w.perSecond, w.hz);
        Samples s;
        renderInto(voice, s, 2000);
        // Onsets: 2 ms pieces that sound after one that does not.
        std::vector<int64_t> onsets;
        bool sounding = false;
        for (int64_t at = 0; at + 2 * kMs <= int64_t(s.size()); at += 2 * kMs) {
            const bool now = levelOf(s, at, 2 * kMs) > 0.01;
            if (now && !sounding)
                onsets.push_back(at);
            sounding = now;
        }
        ASSERT_EQ(onsets.size(), size_t(std::ceil(2 * w.perSecond - 1e-9)));
        EXPECT_EQ(onsets.front(), 0);
        for (size_t i = 1; i < onsets.size(); ++i)
            EXPECT_NEAR(double(onsets[i] - onsets[i - 1]) / kMs, 1000 / w.perSecond, 2.5);
        EXPECT_NEAR(pitchOf(s, kRate, onsets[1], 20 * kMs, 50, 3000), w.hz, 3.0);
        voice.setWarning(0, 0);
        renderInto(voice, s, 100);
        EXPECT_TRUE(voice.silent());
        EXPECT_EQ(levelOf(s, int64_t(s.size()) - 30 * kMs, 30 * kMs), 0);
    }
    // A warning over the tone: both pitches sound.
    CueVoice both(kRate);
    both.setTone(440);
    both.setWarning(4, 1000);
    Samples s;
    renderInto(both, s, 60);
    EXPECT_GT(strengthOf(s, kRate, 10 * kMs, 40 * kMs, 440), 0.1);
    EXPECT_GT(strengthOf(s, kRate, 10 * kMs, 40 * kMs, 1000), 0.05);
}

// Each short sound has a shape of its own: where its pitch starts and
// where it ends, and how long it lasts. No two are alike.
TEST(CueVoice, EachShortSoundIsItsOwn)
{
    const struct Shape {
        CueSound sound;
        const char* name;
        double startHz, endHz; // within 8 %
        int lengthMs;          // within 5 ms
    } shapes[] = {
        {CueSound::Beat, "beat", 1800, 1800, 30},
        {CueSound::CountedBeat, "counted beat", 2700, 2700, 45},
        {CueSound::TenthUnit, "tenth unit", 1568, 1568, 500},
        {CueSound::Melting, "melting", 1190, 455, 600},
        {CueSound::FallDeath, "fall", 306, 74, 800},
        {CueSound::WingsGoneDeath, "wings gone", 882, 245, 900},
        {CueSound::Goal, "goal", 523, 1046, 700},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        CueVoice voice(kRate);
        voice.play(shape.sound);
        EXPECT_FALSE(voice.silent());
        Samples s;
        renderInto(voice, s, shape.lengthMs + 100);
        EXPECT_TRUE(voice.silent());
        int64_t last = 0;
        for (int64_t i = 0; i < int64_t(s.size()); ++i)
            if (std::abs(s[size_t(i)]) > 30)
                last = i;
        EXPECT_NEAR(double(last) / kMs, shape.lengthMs, 5.0);
        // The first and last 20 ms that sound well (40 ms for low pitches).
        const int64_t window = (std::min(shape.startHz, shape.endHz) < 200 ? 40 : 20) * kMs;
        const double start = pitchOf(s, kRate, 2 * kMs, window, 40, 4000);
        const double end = pitchOf(s, kRate, last * 9 / 10 - window, window, 40, 4000);
        EXPECT_NEAR(start, shape.startHz, shape.startHz * 0.08);
        EXPECT_NEAR(end, shape.endHz, shape.endHz * 0.08);
        EXPECT_LT(*std::max_element(s.begin(), s.end()), 32767);
    }
    for (const Shape& a : shapes)
        for (const Shape& b : shapes)
            if (&a < &b) {
                EXPECT_TRUE(std::abs(a.startHz - b.startHz) > 0.1 * a.startHz ||
                            std::abs(a.endHz - b.endHz) > 0.1 * a.endHz ||
                            std::abs(a.lengthMs - b.lengthMs) > 0.3 * a.lengthMs)
                    << a.name << " and " << b.name << " are alike";
            }
}

// Short sounds mix over the tone and over each other, below full scale.
TEST(CueVoice, ShortSoundsMixOverTheTone)
{
    CueVoice voice(kRate);
    voice.setTone(440);
    voice.setWarning(8, 700);
    Samples s;
    renderInto(voice, s, 20);
    voice.play(CueSound::Goal);
    voice.play(CueSound::TenthUnit);
    renderInto(voice, s, 60);
    EXPECT_GT(strengthOf(s, kRate, 30 * kMs, 40 * kMs, 440), 0.1);
    EXPECT_GT(strengthOf(s, kRate, 30 * kMs, 40 * kMs, 523.25), 0.1);
    EXPECT_GT(strengthOf(s, kRate, 30 * kMs, 40 * kMs, 1568), 0.05);
    int peak = 0;
    for (const int16_t v : s)
        peak = std::max(peak, std::abs(int(v)));
    EXPECT_LT(peak, 32767);
}

// The player's loudness: a new level is reached by a glide, so that no
// sample steps further than the tone's own slope allows even when the
// change comes at a crest; the pitch stays; 0 is silence.
TEST(CueVoice, VolumeGlidesToEachNewLevelWithoutAClick)
{
    const struct {
        double from, to;
    } changes[] = {{1, 0.25}, {0.25, 1}, {0.5, 0}, {1, 1}};
    for (const auto& c : changes) {
        SCOPED_TRACE(testing::Message() << c.from << " → " << c.to);
        CueVoice voice(kRate);
        voice.setVolume(c.from);
        voice.setTone(440);
        Samples s;
        // A quarter period past a whole number of them: at a crest.
        renderInto(voice, s, 200, kRate / 440 / 4);
        const double before = levelOf(s, 100 * kMs, 100 * kMs);
        voice.setVolume(c.to);
        renderInto(voice, s, 300);
        const double after = levelOf(s, int64_t(s.size()) - 100 * kMs, 100 * kMs);
        EXPECT_NEAR(after, before * c.to / c.from, 0.002);
        EXPECT_LE(largestStep(s), slopeOf(440, 0.2) * 1.05);
        if (c.to > 0) {
            EXPECT_NEAR(pitchOf(s, kRate, int64_t(s.size()) - 100 * kMs, 100 * kMs, 50, 3000), 440, 1.0);
        }
    }

    // Chosen while nothing sounds (from the menu, between flights): the
    // next tone starts at the new level, not gliding from the old one.
    CueVoice voice(kRate);
    voice.setTone(440);
    Samples first;
    renderInto(voice, first, 30);
    voice.setTone(0);
    renderInto(voice, first, 100);
    voice.setVolume(0.25);
    voice.setTone(440);
    Samples next;
    renderInto(voice, next, 30);
    EXPECT_NEAR(levelOf(next, 5 * kMs, 20 * kMs), 0.25 * levelOf(first, 5 * kMs, 20 * kMs), 0.002);
}
