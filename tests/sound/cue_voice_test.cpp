// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The sound cues' synthesis, measured from the samples it makes: the tone's
// pitch and its glide, the warning's rate and pitch, and each short sound's
// own shape.

#include "platform/sound/cue_voice.h"
#include "measure.h"
#include "timbre.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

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
    EXPECT_EQ(levelOf(s, 90 * kMs, 30 * kMs), 0);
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

namespace {

// What a short sound is like, measured from its samples alone.
struct Heard {
    double lengthMs = 0;    // from the call until it falls below 1 % of its loudest
    double purity = 0;      // of its first 20 ms heard: 1 a pure tone, 0 a noise
    double centroidHz = 0;  // of its first 40 ms heard
    double startHz = 0;     // its loudest pitch in its first 20 ms ...
    double endHz = 0;       // ... and in 20 ms before 85 % of its length
    double peak = 0;        // its loudest sample, of full scale
    double loudness = 0;    // its loudest 20 ms, root mean square
    int swells = 0;         // how often its loudness rises by half again
    double halfwayLevel = 0; // its level at half its length, of its loudest
    int pitchesAtTheEnd = 0; // pitches sounding together in 40 ms before 85 % of its length
};

// The pitches that sound together in the window: the spectrum's peaks of
// at least a tenth of the strongest's power.
int pitchesIn(const Samples& s, int64_t from, int64_t count)
{
    const std::vector<double> powers = sound_test::powersOf(s, kRate, from, count, 100, 6000);
    const double strongest = powers.empty() ? 0 : *std::max_element(powers.begin(), powers.end());
    int pitches = 0;
    for (size_t i = 1; i + 1 < powers.size(); ++i)
        if (powers[i] >= 0.1 * strongest && powers[i] > powers[i - 1] && powers[i] >= powers[i + 1])
            ++pitches;
    return pitches;
}

double loudestOf(const Samples& s, int64_t window)
{
    double loudest = 0;
    for (int64_t at = 0; at + window <= int64_t(s.size()); at += window / 4)
        loudest = std::max(loudest, levelOf(s, at, window));
    return loudest;
}

Heard hear(CueSound sound)
{
    CueVoice voice(kRate);
    voice.play(sound);
    Samples s;
    renderInto(voice, s, 1500);
    Heard h;
    int peak = 0;
    for (const int16_t v : s)
        peak = std::max(peak, std::abs(int(v)));
    h.peak = peak / 32767.0;
    // From where it is first heard to where it is last.
    int64_t first = -1;
    int64_t last = 0;
    for (int64_t i = 0; i < int64_t(s.size()); ++i)
        if (std::abs(s[size_t(i)]) > peak / 100) {
            first = first < 0 ? i : first;
            last = i;
        }
    h.lengthMs = double(last) / kMs;
    h.purity = sound_test::purityOf(s, kRate, first + 2 * kMs, 20 * kMs, 100, 8000);
    h.centroidHz = sound_test::centroidOf(s, kRate, first, 40 * kMs, 50, 12000);
    h.startHz = sound_test::peakOf(s, kRate, first + 2 * kMs, 20 * kMs, 100, 8000);
    h.endHz = sound_test::peakOf(s, kRate, last * 85 / 100 - 20 * kMs, 20 * kMs, 100, 8000);
    h.loudness = loudestOf(s, 20 * kMs);
    // Counted once it has come in: from the top of its first rise.
    const std::vector<double> track = sound_test::loudnessTrack(s, 0, 10 * kMs);
    auto in = std::find_if(track.begin(), track.end(), [&h](double level) { return level >= 0.05 * h.loudness; });
    while (in != track.end() && std::next(in) != track.end() && *std::next(in) > *in)
        ++in;
    double low = in == track.end() ? 0 : *in;
    for (auto it = in; it != track.end(); ++it) {
        const double level = *it;
        if (level > 1.5 * low && level > 0.05 * h.loudness) {
            ++h.swells;
            low = level;
        }
        low = std::min(low, level);
    }
    h.halfwayLevel = levelOf(s, last / 2, 20 * kMs) / h.loudness;
    h.pitchesAtTheEnd = pitchesIn(s, last * 85 / 100 - 40 * kMs, 40 * kMs);
    return h;
}

enum class Kind { Noise, Pitched };
enum class Course { Dies, Rings, Slides, Flutters, Chord };

// What each sound is to sound like: a noise or a pitch, where its pitch
// starts and ends, how long it lasts and how its loudness goes.
struct Likeness {
    CueSound sound;
    const char* name;
    Kind kind;
    double loStartHz, hiStartHz; // its starting pitch (pitched) or centroid (noise) lies between
    double loEndHz, hiEndHz;     // and where its pitch ends (pitched sounds)
    double minMs, maxMs;         // how long it is heard
    Course course;
};

const Likeness kLikenesses[] = {
    // A brief rustle of noise, high in the speaker's best range.
    {CueSound::Beat, "beat", Kind::Noise, 1800, 3500, 0, 0, 15, 50, Course::Dies},
    // A plucked high string, short and dying away.
    {CueSound::CountedBeat, "counted beat", Kind::Pitched, 2200, 3200, 2200, 3200, 40, 120, Course::Dies},
    // A bell that rings on for more than half a second.
    {CueSound::TenthUnit, "tenth unit", Kind::Pitched, 1700, 2400, 1700, 2400, 600, 1000, Course::Rings},
    // A wavering slide down, more than an octave.
    {CueSound::Melting, "melting", Kind::Pitched, 1300, 1700, 480, 700, 550, 800, Course::Slides},
    // A long slide down of two octaves, through the whole speaker.
    {CueSound::FallDeath, "fall", Kind::Pitched, 800, 1000, 180, 320, 750, 1000, Course::Slides},
    // A falling rush of noise that flutters.
    {CueSound::WingsGoneDeath, "wings gone", Kind::Noise, 2400, 3600, 0, 0, 850, 1100, Course::Flutters},
    // Notes rising an octave, ringing into a chord.
    {CueSound::Goal, "goal", Kind::Pitched, 480, 570, 1000, 1100, 1000, 1300, Course::Chord},
};

} // namespace

// Each short sound as the table says it sounds: a noise or a pitch, its
// course of pitch and of loudness, its length; none of them clips.
TEST(CueVoice, EachShortSoundSoundsAsItShould)
{
    for (const Likeness& like : kLikenesses) {
        SCOPED_TRACE(like.name);
        const Heard h = hear(like.sound);
        EXPECT_GE(h.lengthMs, like.minMs);
        EXPECT_LE(h.lengthMs, like.maxMs);
        EXPECT_LT(h.peak, 0.6) << "room left for the tone and the warning under it";
        if (like.kind == Kind::Noise) {
            EXPECT_LT(h.purity, 0.2) << "a noise, with no pitch";
            EXPECT_GE(h.centroidHz, like.loStartHz);
            EXPECT_LE(h.centroidHz, like.hiStartHz);
        } else {
            EXPECT_GT(h.purity, 0.4) << "a pitch";
            EXPECT_GE(h.startHz, like.loStartHz);
            EXPECT_LE(h.startHz, like.hiStartHz);
            EXPECT_GE(h.endHz, like.loEndHz);
            EXPECT_LE(h.endHz, like.hiEndHz);
        }
        switch (like.course) {
        case Course::Dies:
            EXPECT_EQ(h.swells, 0);
            EXPECT_LT(h.halfwayLevel, 0.5) << "it dies away at once";
            break;
        case Course::Slides:
            EXPECT_EQ(h.swells, 0);
            EXPECT_GT(h.halfwayLevel, 0.5) << "it holds on as it slides";
            break;
        case Course::Rings:
            EXPECT_LT(h.halfwayLevel, 0.4) << "it dies away as it rings";
            break;
        case Course::Flutters:
            EXPECT_GE(h.swells, 6) << "its loudness rises and falls again and again";
            break;
        case Course::Chord:
            EXPECT_GE(h.swells, 2) << "each note a new stroke";
            EXPECT_LE(h.swells, 4);
            EXPECT_GE(h.pitchesAtTheEnd, 3) << "its notes ring on together";
            break;
        }
    }
}

// No two short sounds alike: each pair differs in kind (noise or pitch),
// in colour (the centroid, by a quarter), in length (by half) or in the
// course of its pitch (where it starts or ends, by a tenth).
TEST(CueVoice, NoTwoShortSoundsAlike)
{
    std::vector<std::pair<const char*, Heard>> heard;
    for (const Likeness& like : kLikenesses)
        heard.emplace_back(like.name, hear(like.sound));
    const auto apart = [](double a, double b, double by) { return std::max(a, b) > (1 + by) * std::min(a, b); };
    for (size_t i = 0; i < heard.size(); ++i)
        for (size_t j = i + 1; j < heard.size(); ++j) {
            const Heard& a = heard[i].second;
            const Heard& b = heard[j].second;
            const bool noiseA = a.purity < 0.2;
            const bool noiseB = b.purity < 0.2;
            const bool pitchApart = !noiseA && !noiseB && (apart(a.startHz, b.startHz, 0.1) || apart(a.endHz, b.endHz, 0.1));
            EXPECT_TRUE(noiseA != noiseB || apart(a.centroidHz, b.centroidHz, 0.25) || apart(a.lengthMs, b.lengthMs, 0.5) ||
                        pitchApart)
                << heard[i].first << " and " << heard[j].first << " are alike";
        }
}

// Every short sound is heard at least as well as a warning pulse: none
// is lost under the warning it may come with.
TEST(CueVoice, EachShortSoundIsAsLoudAsTheWarning)
{
    CueVoice warning(kRate);
    warning.setWarning(2, 300);
    Samples pulse;
    renderInto(warning, pulse, 200);
    const double pulseLoudness = loudestOf(pulse, 20 * kMs);
    ASSERT_GT(pulseLoudness, 0.05);
    for (const Likeness& like : kLikenesses)
        EXPECT_GE(hear(like.sound).loudness, pulseLoudness) << like.name;
}

// Every sound comes in on a fade and goes out on one, also over the tone:
// no step at an onset, so nothing sounds above 7 kHz there. Judged over
// 5 ms windows, against the tone's level: around the onset and the end, and
// for the short sounds all through them (the goal's notes each come in).
TEST(CueVoice, EverySoundStartsAndEndsWithoutAClick)
{
    constexpr int64_t kWindow = 5 * kMs;
    const double toneLevel = [] {
        CueVoice voice(kRate);
        voice.setTone(440);
        Samples s;
        renderInto(voice, s, 100);
        return levelOf(s, 50 * kMs, 40 * kMs);
    }();
    ASSERT_GT(toneLevel, 0.05);
    // The loudest above 7 kHz in windows from 5 ms before `from` to 10 ms
    // after `to`.
    const auto clickWithin = [&](const Samples& s, int64_t from, int64_t to) {
        double loudest = 0;
        for (int64_t at = from - 5 * kMs; at <= to + 10 * kMs; at += kMs / 2)
            loudest = std::max(loudest, sound_test::levelAbove(s, kRate, at, kWindow, 7000));
        return 20 * std::log10(std::max(loudest, 1e-9) / toneLevel);
    };
    const auto clickAt = [&](const Samples& s, int64_t at) { return clickWithin(s, at, at); };
    for (const Likeness& like : kLikenesses) {
        SCOPED_TRACE(like.name);
        // Played over the tone, off a zero crossing of it, as in a flight.
        CueVoice voice(kRate);
        voice.setTone(523.25);
        Samples s;
        renderInto(voice, s, 100, 29);
        const int64_t onset = int64_t(s.size());
        voice.play(like.sound);
        renderInto(voice, s, 1500);
        const int64_t end = onset + int64_t(CueVoice::lengthOf(like.sound) * kRate);
        EXPECT_LT(clickWithin(s, onset, end), -60) << "dB above 7 kHz from its onset to its end, against the tone";
    }
    // The beat that counts a tenth unit and its chime, struck together over
    // the tone and the high warning's pulses, as at 90 on the way to the
    // top: the mix stays clean.
    for (int offset = 0; offset < 6; ++offset) {
        SCOPED_TRACE(testing::Message() << "struck " << 13 * offset << " ms into the pulses");
        CueVoice voice(kRate);
        voice.setTone(1400);
        voice.setWarning(12, 2400);
        Samples s;
        renderInto(voice, s, 100 + 13 * offset);
        const int64_t struck = int64_t(s.size());
        voice.play(CueSound::CountedBeat);
        voice.play(CueSound::TenthUnit);
        renderInto(voice, s, 1000);
        EXPECT_LT(clickWithin(s, struck, int64_t(s.size()) - 15 * kMs), -60) << "the beat and its chime over a warning";
    }
    // The tone from silence and back, and a warning's pulses over it.
    CueVoice voice(kRate);
    Samples s;
    renderInto(voice, s, 20);
    voice.setTone(400);
    renderInto(voice, s, 100, 17);
    const int64_t stop = int64_t(s.size());
    voice.setTone(0);
    renderInto(voice, s, 100);
    EXPECT_LT(clickAt(s, 20 * kMs), -60) << "the tone's start";
    EXPECT_LT(clickAt(s, stop), -60) << "the tone's end";
    voice.setTone(500);
    voice.setWarning(4, 300);
    const int64_t pulse = int64_t(s.size());
    renderInto(voice, s, 400);
    EXPECT_LT(clickAt(s, pulse + 250 * kMs), -60) << "a pulse's start";
    EXPECT_LT(clickAt(s, pulse + 310 * kMs), -60) << "a pulse's end";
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
    renderInto(voice, s, 120);
    EXPECT_GT(strengthOf(s, kRate, 90 * kMs, 40 * kMs, 440), 0.1);
    EXPECT_GT(strengthOf(s, kRate, 90 * kMs, 40 * kMs, 523.25), 0.1);
    EXPECT_GT(strengthOf(s, kRate, 90 * kMs, 40 * kMs, 1975.5), 0.05);
    // The chime comes with the beat that counts, both struck at once, at
    // each of the warning's pulses.
    for (int pulse = 0; pulse < 8; ++pulse) {
        voice.play(CueSound::CountedBeat);
        voice.play(CueSound::TenthUnit);
        renderInto(voice, s, 125);
    }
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
