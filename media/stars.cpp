// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The four stars that twinkle during a flight: each shrinks a step per tick
// of the star timer and jumps to a new place, colour and size when small.

#include "app/fom.h"

#include "media/star_palette.h"

#include <cmath>

void FOM::STAR_CREATE()
{
    for (int i = 1; i <= 3; ++i) {
        auto star = std::make_unique<platform::Shape>();
        star->setFillColor(SHP[0]->fillColor());
        star->move(SHP[0]->left(), SHP[0]->top(), SHP[0]->width(), SHP[0]->height());
        star->hide();
        window.canvas().add(*star);
        SHP[i] = std::move(star);
    }
    // The stars lie behind the story picture. The two are shown together
    // only on the ending pages, where the stars of the flight stay shown
    // from the goal on: over the picture the raster mix would make them
    // dark blots on its light parts and take the contrast from the words.
    // During the flight and on the death pages no picture is shown, and
    // they twinkle over the black and the hero as ever.
    for (auto& star : SHP)
        window.canvas().placeBehind(*star, SEimg);
}

void FOM::STAR_PLACE(int16_t i)
{
    platform::Shape& star = *SHP[i];
    const float r1 = sv_.random.next();
    const float r2 = sv_.random.next();
    const float r3 = sv_.random.next();
    const float r4 = sv_.random.next();
    const float r5 = sv_.random.next();
    // In double precision: a float product may round up to the excluded top value.
    star.setFillColor(kStarPalette[int(std::floor(double(r1) * 15))]);
    star.move(float(std::floor(double(r2) * 100) + 1), float(std::floor(double(r3) * 100) + 1),
              float(std::floor(double(r4) * 30)), float(std::floor(double(r5) * 30)));
}

void FOM::showStars(bool shown)
{
    for (auto& star : SHP)
        star->setVisible(shown);
}

void FOM::SHPTIM_Timer()
{
    for (int16_t i = 0; i < 4; ++i) {
        platform::Shape& star = *SHP[i];
        const float w = star.width();
        if (w - 1.0f > 1.0f) {
            // Halves go to the even neighbour, as the old rounding did.
            star.setWidth(float(std::nearbyint(w)) - 1.0f);
            star.setHeight(star.width());
        } else {
            STAR_PLACE(i);
        }
    }
}
