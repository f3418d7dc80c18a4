// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The page that teaches the flight's sounds, and what it plays.

#include "media/sounds_page.h"

#include "app/cue_switch.h"
#include "app/fom.h"
#include "media/sound_cues.h"
#include "platform/window/sounds_box.h"

#include <QCoreApplication>

using platform::CueSound;

namespace sounds_page {

namespace {
// Leads the player through a fixed list of sounds, one box per entry, and can end in a practice
// flight. soundsmnu_Click() stops the game's timers, picks a voice, then for each index lets
// LessonPlayer start the sound before the box asks for an answer. Held sounds end by the player's
// own timer or by its next quiet(), whichever comes first. The timers are put back before any
// practice flight starts.
constexpr int kBottom = 0;
constexpr int kMiddle = 50;
constexpr int kTop = 100;
// Where the warnings sound slowest and fastest, below and above: at the
// edge of their reach and one unit from the limit.
constexpr int kLowSlow = cues::kWarningReach;
constexpr int kLowFast = 1;
constexpr int kHighSlow = 100 - cues::kWarningReach;
// With 99, warningAt() finds 1 unit left: 19 steps of 10/19 on top of 2 make 12 pulses a second.
// With 80 it finds 20 left, so no step is added and the pace is 2.
constexpr int kHighFast = 99;
} // namespace

const std::vector<Lesson>& lessons()
{
    using Kind = Lesson::Kind;
    // The position here is also the page's index. The names are only marked for translation;
    // shownName() looks them up at each call. Glide ignores the height, and for Sound the 0 merely
    // fills its place.
    static const std::vector<Lesson> all = {
        {Kind::Tone, QT_TRANSLATE_NOOP("SoundsPage", "たかさの おと、いちばん した"), kBottom},
        {Kind::Tone, QT_TRANSLATE_NOOP("SoundsPage", "たかさの おと、まんなか"), kMiddle},
        {Kind::Tone, QT_TRANSLATE_NOOP("SoundsPage", "たかさの おと、いちばん うえ"), kTop},
        {Kind::Glide, QT_TRANSLATE_NOOP("SoundsPage", "たかさの おと、したから うえへ")},
        {Kind::Warning, QT_TRANSLATE_NOOP("SoundsPage", "したの けいこく、ゆっくり"), kLowSlow},
        {Kind::Warning, QT_TRANSLATE_NOOP("SoundsPage", "したの けいこく、はやい"), kLowFast},
        {Kind::Warning, QT_TRANSLATE_NOOP("SoundsPage", "うえの けいこく、ゆっくり"), kHighSlow},
        {Kind::Warning, QT_TRANSLATE_NOOP("SoundsPage", "うえの けいこく、はやい"), kHighFast},
        {Kind::Sound, QT_TRANSLATE_NOOP("SoundsPage", "はばたき"), 0, CueSound::Beat},
        {Kind::Sound, QT_TRANSLATE_NOOP("SoundsPage", "きょりが のびる はばたき"), 0, CueSound::CountedBeat},
        {Kind::Sound, QT_TRANSLATE_NOOP("SoundsPage", "きょり 10 ごとの チャイム"), 0, CueSound::TenthUnit},
        {Kind::Sound, QT_TRANSLATE_NOOP("SoundsPage", "つばさが とける"), 0, CueSound::Melting},
        {Kind::Sound, QT_TRANSLATE_NOOP("SoundsPage", "したに おちた"), 0, CueSound::FallDeath},
        {Kind::Sound, QT_TRANSLATE_NOOP("SoundsPage", "つばさが なくなった"), 0, CueSound::WingsGoneDeath},
        {Kind::Sound, QT_TRANSLATE_NOOP("SoundsPage", "ほしに とどいた"), 0, CueSound::Goal},
    };
    return all;
}

QString shownName(const Lesson& lesson)
{
    return QCoreApplication::translate("SoundsPage", lesson.name);
}

QString pageText(size_t index)
{
    // This test must precede the lookup below, since the invitation's index lies one past the last
    // lesson.
    if (index >= lessons().size())
        return QCoreApplication::translate("SoundsPage",
                                           "おとは これで ぜんぶ です。\n\n"
                                           "つぎは れんしゅうの ひこう。"
                                           "おちることも、つばさが とけることも ありません。\n"
                                           "スペースか リターンで とびたちます。"
                                           "ひこうは エスケープで おわります。");
    return shownName(lessons()[index]) + QStringLiteral("\n\n")
           + QCoreApplication::translate("SoundsPage", "スペースか リターンで つぎへ、エスケープで おわり。");
}

QString pageTitle() { return QCoreApplication::translate("SoundsPage", "おとの れんしゅう"); }
QString nextButton() { return QCoreApplication::translate("SoundsPage", "つぎへ"); }
QString practiseButton() { return QCoreApplication::translate("SoundsPage", "れんしゅうの ひこう"); }
QString leaveButton() { return QCoreApplication::translate("SoundsPage", "おわり"); }

LessonPlayer::LessonPlayer(platform::CueDevice* device, platform::TimerFactory& timers)
    : device_(device), timer_(timers.createTimer())
{
    timer_->setEnabled(false);
    timer_->onTick = [this] { tick(); };
}

LessonPlayer::~LessonPlayer()
{
    // A tone or warning lasts until it is set to 0, and the voice can outlive this player, so it
    // must be silenced here. The voice must therefore still exist at this point.
    quiet();
}

void LessonPlayer::play(const Lesson& lesson)
{
    quiet();
    if (!device_)
        return;
    switch (lesson.kind) {
    case Lesson::Kind::Tone:
        setTone(cues::toneHz(lesson.height));
        timer_->setInterval(kHoldMs);
        break;
    case Lesson::Kind::Glide:
        gliding_ = true;
        // From 0, 100 ticks of 20 ms bring the height to 100 and one more ends the sound: about
        // 2020 ms.
        glideHeight_ = kBottom;
        setTone(cues::toneHz(glideHeight_));
        timer_->setInterval(kGlideStepMs);
        break;
    case Lesson::Kind::Warning: {
        const cues::Warning warning = cues::warningAt(lesson.height);
        device_->setWarning(warning.perSecond, warning.hz);
        warning_ = true;
        timer_->setInterval(kHoldMs);
        break;
    }
    case Lesson::Kind::Sound:
        device_->play(lesson.sound);
        // A short sound needs no ending, so the timer stays off, as quiet() left it.
        return;
    }
    timer_->setEnabled(true);
}

void LessonPlayer::tick()
{
    if (gliding_ && glideHeight_ < kTop) {
        ++glideHeight_;
        setTone(cues::toneHz(glideHeight_));
        return;
    }
    quiet();
}

void LessonPlayer::quiet()
{
    timer_->setEnabled(false);
    gliding_ = false;
    if (!device_)
        return;
    // Only what is sounding is turned off, so a repeated quiet() sends the device nothing.
    if (tone_ != 0)
        setTone(0);
    if (warning_) {
        device_->setWarning(0, 0);
        warning_ = false;
    }
}

void LessonPlayer::setTone(double hz)
{
    // Needs a device: play() and quiet() test for one first, and tick() runs only after play() has
    // found one.
    tone_ = hz;
    device_->setTone(hz);
}

} // namespace sounds_page

void FOM::soundsmnu_Click()
{
    if (!sv_.soundsBox)
        return;
    using Answer = platform::SoundsBox::Answer;
    // The game waits while the page is open: no gravity, no stars, and the
    // flight's own sounds silent; the tune goes on as it was.
    const bool gravity = miruteoTIM->enabled();
    // Both states are saved because either timer may already be off, and must then stay off
    // afterwards.
    const bool stars = SHPTIM->enabled();
    miruteoTIM->setEnabled(false);
    SHPTIM->setEnabled(false);
    if (cues_)
        cues_->silence();
    // The cues' voice if they are on; else one of the page's own, let go of
    // when it closes (or when the practice flight it leads to ends).
    std::unique_ptr<platform::CueDevice> ownVoice;
    platform::CueDevice* voice = cues_ ? &cues_->device() : nullptr;
    if (!voice && sv_.makeCueDevice) {
        ownVoice = sv_.makeCueDevice();
        voice = ownVoice.get();
        // As loud as the player chose for the cues.
        if (voice && cueSwitch_)
            voice->setVolume(cueLevel(cueSwitch_->volume()));
    }
    Answer answer = Answer::Leave;
    {
        // The inner block ends the player before the flight's tone returns and before ownVoice is
        // handed on; a later quiet() could cut off that tone.
        sounds_page::LessonPlayer player(voice, sv_.timers);
        const auto& lessons = sounds_page::lessons();
        for (size_t i = 0;; ++i) {
            if (i < lessons.size())
                player.play(lessons[i]);
            else
                player.quiet();
            answer = sv_.soundsBox->ask(sounds_page::pageText(i), sounds_page::pageTitle(), sounds_page::nextButton(),
                                        sounds_page::practiseButton(), sounds_page::leaveButton());
            if (answer != Answer::Next || life_ != Life::Running)
                break;
            // The entry after the last sound is the practice flight's.
            if (i == lessons.size()) {
                // Next on the invitation means the same as its practice button, so the index never
                // passes lessons().size().
                answer = Answer::Practise;
                break;
            }
        }
    }
    miruteoTIM->setEnabled(gravity);
    SHPTIM->setEnabled(stars);
    // silence() made the cues ignore height changes; flying() wakes them, but only if gravity was
    // running and no scene is set.
    if (cues_ && gravity && st.scene == QString())
        cues_->flying(st.altitude);
    if (answer == Answer::Practise && life_ == Life::Running)
        practiceFlight(std::move(ownVoice));
}
