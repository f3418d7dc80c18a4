// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The page that teaches the flight's sounds, one at a time: each played as
// the flight plays it, with its name shown and read by the screen reader.
// The names are in kana alone, which the desktop's Japanese voice says as
// words (it spells out kanji as foreign ones). After the last sound the
// page offers the practice flight.

#include "platform/sound/cue_device.h"
#include "platform/session/timers.h"

#include <QString>

#include <memory>
#include <vector>

namespace sounds_page {

struct Lesson {
    enum class Kind {
        Tone,      // the height tone at `height`, held for a while
        Glide,     // the height tone from the bottom to the top
        Warning,   // the warning heard at `height`, held for a while
        Sound,     // one short sound
    };
    Kind kind;
    const char* name;   // untranslated; shownName() gives it in the player's language
    int height = 0;
    platform::CueSound sound = platform::CueSound::Beat;
};

// The sounds in the order the page plays them.
const std::vector<Lesson>& lessons();
QString shownName(const Lesson& lesson);

// The words of the page's entry `index`: a sound's name and the keys, or,
// at lessons().size(), the practice flight's invitation.
QString pageText(size_t index);
QString pageTitle();
QString nextButton();
QString practiseButton();
QString leaveButton();

// How long a held tone or warning sounds, and the glide's step.
inline constexpr int kHoldMs = 2000;
inline constexpr int kGlideStepMs = 20;

// Plays one lesson at a time through the cues' voice; the one before is
// silenced first. Without a voice it plays nothing.
class LessonPlayer {
public:
    LessonPlayer(platform::CueDevice* device, platform::TimerFactory& timers);
    ~LessonPlayer();
    LessonPlayer(const LessonPlayer&) = delete;
    LessonPlayer& operator=(const LessonPlayer&) = delete;

    void play(const Lesson& lesson);
    // The tone and the warning off, the timer stopped.
    void quiet();

private:
    void tick();
    void setTone(double hz);

    platform::CueDevice* device_;
    std::unique_ptr<platform::Timer> timer_;
    double tone_ = 0;
    bool warning_ = false;
    bool gliding_ = false;
    int glideHeight_ = 0;
};

} // namespace sounds_page
