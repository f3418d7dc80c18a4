// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The flight: wing beats lift the hero, the gravity timer pulls him down
// faster and faster, the top melts his wings, the bottom kills him.

#include "app/fom.h"

#include "app/spoken_words.h"
#include "media/sound_cues.h"
#include "platform/session/game_error.h"
#include "play/goal.h"

#include <QCoreApplication>

#include <algorithm>

using platform::fit16;
using platform::fit8;

namespace {

constexpr int16_t kBeatLift = 3;
constexpr int16_t kInfiniteGoal = 30000;
constexpr int16_t kCheckpointEvery = 50;
constexpr int16_t kMeltingAltitude = 100;
constexpr int16_t kLargestDownRate = 10;
// A practice flight holds the hero between these, the warning sounding.
constexpr int16_t kPracticeLowest = 1;
constexpr int16_t kPracticeHighest = kMeltingAltitude - 1;

} // namespace

void FOM::MIRUTEO_PLAY()
{
    st.wingFrame = fit8(st.wingFrame % 2 + 1);
    IMG.setPicture(E[st.wingFrame - 1].picture());
    if (cues_ && st.wingFrame == 2)
        cues_->beat();
    if (st.wingFrame != 2) {
        // Every second beat counts one unit of distance.
        st.distance = fit16(st.distance + 1);
        LBl.setText(QString::number(st.distance), spoken_words::distance(st.distance));

        const bool infinite = mnu1[1].checked();
        if ((st.distance == kGoal && !infinite) || (st.distance == kInfiniteGoal && infinite)) {
            if (cues_)
                cues_->goal();
            st.scene = QString::fromLatin1("end");
            st.page = 0;
            LBl.show();
            // The stars stop where they are, still shown.
            showStoryScreen(QColor(255, 0, 0));
            LBl_Click();
            return;
        }
        if (cues_)
            cues_->countedBeat(st.distance);
        if (st.distance % kCheckpointEvery == 0 && mnu1[1].checked()) {
            // A fresh start: he is drawn at altitude 50 by the next change only.
            freshHero();
            if (cues_)
                cues_->altitude(st.altitude);   // heard at once, though drawn later
            miruteoTIM->setInterval(miruteoTIM->interval() + 200);
            drawHero(IMG.left(), IMG.top());
            return;
        }
        if (st.distance % 2 == 0)
            st.growth = fit16(st.growth + 1);
    }
    MIRUTEOITI_HENGE(kBeatLift);
}

void FOM::MIRUTEOITI_HENGE(const int16_t& change)
{
    const bool atTheTopBefore = st.altitude >= kMeltingAltitude;
    st.altitude = fit16(st.altitude + change);
    if (practising_)
        st.altitude = std::clamp(st.altitude, kPracticeLowest, kPracticeHighest);
    if (cues_)
        cues_->altitude(st.altitude);
    if (st.altitude >= kMeltingAltitude) {
        if (st.downRate < kLargestDownRate) {
            if (cues_)
                cues_->melting();
            const QString melting = QCoreApplication::translate("Flight", "つ、翼が溶ける");
            // Said as he reaches the top; while he stays there the words
            // stand (a counted beat's distance gives way to them at once).
            if (!atTheTopBefore && LBl.text() != melting)
                window.canvas().announce(spoken_words::melting());
            LBl.setText(melting, spoken_words::melting());
            st.downRate = fit16(st.downRate + 1);
        } else {
            if (cues_)
                cues_->wingsGone();
            st.scene = QString::fromLatin1("otiru1");
            st.page = 0;
            miruteoTIM->setEnabled(false);
            LBl_Click();
        }
    } else if (st.altitude <= 0) {
        if (cues_)
            cues_->fell();
        st.scene = QString::fromLatin1("otiru2");
        st.page = 0;
        miruteoTIM->setEnabled(false);
        LBl_Click();
    } else {
        drawHero(IMG.left(), float(100 - st.altitude));
    }
}

void FOM::freshHero()
{
    st.altitude = 50;
    st.downRate = 1;
    st.growth = 0;
}

void FOM::drawHero(float left, float top)
{
    IMG.move(left, top, float(st.growth + 10), float(st.growth + 30));
}

void FOM::miruteoTIM_Timer()
{
    const int16_t change = fit16(-st.downRate);
    MIRUTEOITI_HENGE(change);
    // The pace quickens down to 90 ms, also after a tick that ended the flight.
    if (miruteoTIM->interval() >= 100)
        miruteoTIM->setInterval(miruteoTIM->interval() - 10);
}

void FOM::Form_MouseDown(Qt::MouseButton)
{
    MIRUTEO_PLAY();
}

void FOM::IMG_Click()
{
    MIRUTEO_PLAY();
}
