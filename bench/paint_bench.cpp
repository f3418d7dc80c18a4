// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// One frame's paint: the canvas painting a flight frame and an ending frame
// into an image, at the window's size on an ordinary screen (540 device
// pixels) and on a doubled one (1080). Run offscreen.

#include "assets/builtin_art.h"
#include "media/star_palette.h"
#include "platform/window/canvas.h"
#include "play/scene_texts.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

// The flight as the player sees it: the hero, four stars, the distance.
struct FlightFrame {
    platform::Canvas canvas;
    platform::Image hero;
    std::array<platform::Shape, 4> stars;
    platform::Label distance;

    FlightFrame()
    {
        hero.setPicture(art::wingPicture(0));
        hero.move(0, 40, 20, 40);
        canvas.add(hero);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> place(1, 100), size(0, 29), colour(0, 14);
        for (auto& s : stars) {
            s.setFillColor(kStarPalette[size_t(colour(rng))]);
            const float side = float(size(rng));
            s.move(float(place(rng)), float(place(rng)), side, side);
            canvas.add(s);
        }
        distance.setText(QStringLiteral("12"));
        distance.setTextColor(Qt::white);
        distance.setAlignment(platform::Label::Align::Left);
        distance.setFontPointSize(13);
        distance.move(0, 0, 100, 100);
        canvas.add(distance);
    }
};

// A star tick's repaint at the window's size (382 x 345): the canvas repaints
// only where the four stars were and are, as its paint event does (arg 1),
// or the whole frame (arg 0).
void BM_StarTickPaint(benchmark::State& state)
{
    FlightFrame frame;
    const QSize size(382, 345);
    QRegion dirty;
    for (const auto& s : frame.stars) {
        const QRectF b = s.box();
        dirty += QRect(QPoint(int(std::lround(b.left() * 3.82)), int(std::lround(b.top() * 3.45))),
                       QPoint(int(std::lround(b.right() * 3.82)) - 1, int(std::lround(b.bottom() * 3.45)) - 1))
                     .adjusted(-2, -2, 2, 2);
    }
    QImage target(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        if (state.range(0) == 1) {
            // As the paint event does: only the stars' boxes.
            frame.canvas.paintArea(p, size, dirty);
        } else {
            frame.canvas.paintScene(p, size);
        }
        p.end();
        benchmark::DoNotOptimize(target.constBits());
        benchmark::ClobberMemory();
    }
}

// A story picture of 1024 x 1024 with shading in both directions, so that
// stretching it has real work to do.
QImage storyPicture(int shade)
{
    QImage img(1024, 1024, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb((x + shade) & 255, (y / 4 + shade) & 255, ((x ^ y) + shade) & 255);
    }
    return img;
}

// The ending: the desert picture over the whole window and the red text.
struct EndingFrame {
    platform::Canvas canvas;
    platform::Image picture;
    platform::Label text;

    EndingFrame()
    {
        picture.setPicture(storyPicture(0));
        picture.move(0, 0, 100, 100);
        canvas.add(picture);
        text.setText(scene_text::shown(scene_text::kEnd1));
        text.setTextColor(QColor(255, 0, 0));
        text.setAlignment(platform::Label::Align::Centre);
        text.setFontPointSize(13);
        text.move(0, 0, 100, 100);
        canvas.add(text);
    }
};

template <class Frame>
void paintFrame(benchmark::State& state)
{
    Frame frame;
    const QSize size(int(state.range(0)), int(state.range(0)));
    QImage target(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        frame.canvas.paintScene(p, size);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
        benchmark::ClobberMemory();
    }
}

// The first paint after a page turn: the picture is new, so its stretched
// copy is made again.
void paintNewPage(benchmark::State& state)
{
    EndingFrame frame;
    const QImage pages[2] = {storyPicture(0), storyPicture(64)};
    const QSize size(int(state.range(0)), int(state.range(0)));
    QImage target(size, QImage::Format_RGB32);
    int turn = 0;
    for (auto _ : state) {
        frame.picture.setPicture(pages[++turn % 2]);
        QPainter p(&target);
        frame.canvas.paintScene(p, size);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
        benchmark::ClobberMemory();
    }
}

// The four stars alone, drawn as the canvas draws them (each pixel becomes
// NOT(colour OR pixel), no antialiasing) on a window-sized image: with an
// exact fractional box (arg 0), or with the box on whole device pixels
// (arg 1), which Qt's raster engine fills by its midpoint ellipse routine
// instead of the general path filler.
void BM_StarDiscs(benchmark::State& state)
{
    const bool whole = state.range(0) == 1;
    const QSize size(382, 345);
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::black);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> place(1, 100), side(2, 29);
    std::vector<std::pair<QRectF, QColor>> discs;
    for (int i = 0; i < 4; ++i) {
        const double d = side(rng) * size.height() / 100.0;
        const QRectF exact(place(rng) * size.width() / 100.0, place(rng) * size.height() / 100.0, d, d);
        discs.emplace_back(whole ? QRectF(exact.toRect()) : exact, kStarPalette[size_t(i * 3 + 1)]);
    }
    for (auto _ : state) {
        QPainter p(&target);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::RasterOp_NotSourceAndNotDestination);
        p.setPen(Qt::NoPen);
        for (const auto& [box, colour] : discs) {
            p.setBrush(colour);
            p.drawEllipse(box);
        }
        p.end();
        benchmark::DoNotOptimize(target.constBits());
        benchmark::ClobberMemory();
    }
}

// The hero's stretched copy made again, as the canvas does whenever the
// hero's box changes its size in device pixels or his picture changes
// (every wing beat): 10 x 30 units on the 382 x 345 canvas.
void BM_HeroStretch(benchmark::State& state)
{
    const QImage hero = art::wingPicture(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(hero.scaled(QSize(38, 104), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_RGB32));
}

void BM_FlightFrame(benchmark::State& s) { paintFrame<FlightFrame>(s); }
void BM_EndingFrame(benchmark::State& s) { paintFrame<EndingFrame>(s); }
void BM_EndingFrameNewPage(benchmark::State& s) { paintNewPage(s); }

BENCHMARK(BM_FlightFrame)->Arg(540)->Arg(1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EndingFrame)->Arg(540)->Arg(1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EndingFrameNewPage)->Arg(540)->Arg(1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StarTickPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StarDiscs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeroStretch)->Unit(benchmark::kMicrosecond);

} // namespace
