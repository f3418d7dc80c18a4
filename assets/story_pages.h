#pragma once
// The five story pictures of the picture book: the title and the two pages
// before and after the flight. Each page keeps its upper part pale and plain
// because the game writes the page's words over it.

#include <QImage>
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

} // namespace pages
