// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Pictures that are part of the program itself rather than files beside it:
// the hero's two wing frames and the window's icon. Drawn by code, the same
// pixels every run.

#include <QIcon>
#include <QPainter>
#include <QImage>
#include <QPainterPath>

#include <initializer_list>

namespace art {

// The hero as a white winged figure on black, 100 x 100, two colours
// (QImage::Format_Mono). Frame 0 has the wings up, frame 1 down.
QImage wingPicture(int frame);

// A line through `points`, `width` wide with round ends and joins, as an
// outline to fill: the hero's limbs in every picture of him.
QPainterPath roundStroke(std::initializer_list<QPointF> points, double width);

// The window's icon: 32 x 32 with a 256-colour palette (Format_Indexed8),
// plus larger sizes for the desktop.
QImage iconImage(int size);
// The same icon painted on any device (an SVG generator, for one), size x size.
void paintIconOn(QPainter &p, int size);
QIcon windowIcon();

} // namespace art
