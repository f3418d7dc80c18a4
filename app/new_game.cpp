// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The new game: every game begins here, at the title picture.

#include "app/fom.h"

#include "app/spoken_words.h"
#include "media/sound_cues.h"

void FOM::Form_Activate()
{
    if (cues_)
        cues_->silence();   // the flight, if one was under way, is over
    endPractice();
    RANKING_CHECK();
    mnu1[1].setEnabled(true);
    SEimg.setPicture(picture(QStringLiteral("stt.bmp")));
    IMG.setPicture(E[0].picture());
    LBl.show();
    window.canvas().bringToFront(LBl);
    LBl.setText(QString(), spoken_words::howToStart());
    window.canvas().announce(spoken_words::title(SEimg.picture().description()));
    showStoryScreen(QColor(0, 0, 0));
    st.scene = QString::fromLatin1("open");
    st.page = 0;
    freshHero();
    st.distance = 1;
    st.wingFrame = 1;
    miruteoTIM->setInterval(500);
    drawHero(0, st.altitude);
    for (int16_t i = 0; i < 4; ++i) {
        STAR_PLACE(i);
        SHP[i]->hide();
    }
}

void FOM::showStoryScreen(const QColor& textColour)
{
    SEimg.show();
    IMG.hide();
    miruteoTIM->setEnabled(false);
    SHPTIM->setEnabled(false);
    LBl.setTextColor(textColour);
    LBl.setAlignment(platform::Label::Align::Centre);
}
