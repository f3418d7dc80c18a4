// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The scenes: the story before the flight, the flight start, the ending and
// the two deaths, advanced by clicks on the label over the whole window.

#include "app/fom.h"

#include "app/spoken_words.h"
#include "media/sound_cues.h"
#include "platform/session/game_error.h"
#include "play/scene_texts.h"

#include <utility>

namespace {

// A page that ends a flight is heard before a key turns it: a player who
// beat the wings until the end keeps pressing for a moment.
constexpr int kHeardBeforeKeysTurnMs = 600;

} // namespace

void FOM::showPage(const QString& pictureFile, const QString& text)
{
    SEimg.setPicture(picture(pictureFile));
    // A page shown again (the last ending page, after a beat on the hero)
    // has been said already.
    const bool turned = LBl.text() != text;
    LBl.setText(text);
    if (turned)
        window.canvas().announce(spoken_words::lines(text));
}

void FOM::showFlightsEnd(const QString& text, const QString& spoken)
{
    LBl.setText(text, spoken);
    window.canvas().announce(spoken);
    window.canvas().holdKeys(kHeardBeforeKeysTurnMs);
}

void FOM::flightStart()
{
    st.scene = QString();
    SEimg.hide();
    IMG.show();
    miruteoTIM->setEnabled(true);
    LBl.setTextColor(QColor(255, 255, 255));
    LBl.setAlignment(platform::Label::Align::Left);
    LBl.setText(QString::number(st.distance), spoken_words::distance(st.distance));
    window.canvas().announce(spoken_words::flightStart(st.distance));
    mnu1[1].setEnabled(false);
    if (mnu1[2].checked()) {
        SHPTIM->setEnabled(true);
        showStars(true);
    }
    if (cues_)
        cues_->flying(st.altitude);
}

void FOM::practiceFlight(std::unique_ptr<platform::CueDevice> voice)
{
    // A practice begun from a practice keeps the voice it had.
    if (!voice && practiceVoice_ && cues_ && &cues_->device() == practiceVoice_.get()) {
        setCueDevice(nullptr);
        voice = std::move(practiceVoice_);
    }
    Form_Activate();
    practising_ = true;
    // A practice is heard even with the cues off.
    if (!cues_ && voice) {
        practiceVoice_ = std::move(voice);
        setCueDevice(practiceVoice_.get());
    }
    flightStart();
}

void FOM::endPractice()
{
    if (!std::exchange(practising_, false))
        return;
    st.distance = 0;   // never offered a place
    if (practiceVoice_ && cues_ && &cues_->device() == practiceVoice_.get())
        setCueDevice(nullptr);
    practiceVoice_.reset();
}

void FOM::canvas_Escape()
{
    if (practising_)
        Form_Activate();
}

void FOM::LBl_Click()
{
    using namespace scene_text;
    const auto is = [this](const char* key) { return st.scene == QString::fromLatin1(key); };
    const uint8_t page = st.page;
    bool newGame = false;

    if (is("open")) {
        if (page == 0)
            showPage(QStringLiteral("open0.bmp"), shown(kOpen0));
        else if (page == 1)
            showPage(QStringLiteral("open1.bmp"), shown(kOpen1));
        else if (page == 2)
            flightStart();
    } else if (is("")) {
        MIRUTEO_PLAY();
    } else if (is("end")) {
        if (page <= 2) {
            const bool first = page == 0;
            showPage(first ? QStringLiteral("end0.bmp") : QStringLiteral("end1.bmp"), shown(first ? kEnd0 : kEnd1));
            window.canvas().holdKeys(kHeardBeforeKeysTurnMs);
        } else if (page == 3)
            newGame = true;
    } else if (is("otiru1") || is("otiru2")) {
        if (page == 0 && is("otiru1"))
            showFlightsEnd(shown(kOtiru1), spoken_words::wingsGone());
        else if (page == 0)
            showFlightsEnd(shown(kOtiru2), spoken_words::fallen());
        else if (page <= 3)
            newGame = true;
    }

    if (newGame) {
        // The new game has set the scene and page itself: no advance.
        Form_Activate();
        return;
    }
    // The scene as it stands now, after the action, decides the advance: a
    // beat that ended the flight has already shown and advanced a page.
    if (st.scene != QString())
        st.page = platform::fit8(st.page + 1);
}
