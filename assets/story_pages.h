// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The five story pictures of the picture book: the title and the two pages
// before and after the flight. Each page keeps its upper part plain because
// the game writes the page's words over it: pale paper under the story's
// black words, a deep night under the ending's red ones.

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include <vector>

namespace pages {

// Every picture has this size; the game stretches it over its window.
inline constexpr int kWidth = 1120;
inline constexpr int kHeight = 1024;

// The plain paper for the words reaches down to this fraction of the
// height; the night painting fades in below it.
inline constexpr double kTextBand = 0.36;

struct Page {
    QString fileName;
    QImage picture; // Format_RGB888
};

// The title "stt.bmp", then "open0.bmp", "open1.bmp", "end0.bmp", "end1.bmp".
std::vector<Page> drawAll();

// The title's lettering: the name in a Japanese font, drawn large across
// the title picture. The lettering is the outline of the glyphs, in the
// picture's coordinates.
QFont titleFont();
QString titleText();
QPointF titleBaseline();
QPainterPath titleLettering();

} // namespace pages
