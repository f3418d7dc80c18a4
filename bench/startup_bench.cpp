// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Where the game's start-up goes before its first paint: each step that the
// bare baseline window does not take, timed alone. The staged program
// folder comes from HW_STAGE_DIR. Run offscreen.

#include "assets/shipped_art.h"
#include "platform/window/controls.h"
#include "platform/sound/tune_data.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString stageFile(const char* name)
{
    const char* dir = std::getenv("HW_STAGE_DIR");
    return QString::fromLocal8Bit(dir ? dir : ".") + QLatin1Char('/') + QLatin1String(name);
}

// The window takes both wing frames of the hero from the program.
void BM_WingPictures(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(art::shippedWingPicture(0));
        benchmark::DoNotOptimize(art::shippedWingPicture(1));
    }
}

// The window's icon, every size of it read as the window system asks.
void BM_WindowIcon(benchmark::State& state)
{
    for (auto _ : state) {
        const QIcon icon = art::shippedWindowIcon();
        for (const QSize& size : icon.availableSizes())
            benchmark::DoNotOptimize(icon.pixmap(size));
    }
}

// The new game loads the title picture.
void BM_LoadTitlePicture(benchmark::State& state)
{
    const QString path = stageFile("stt.bmp");
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::loadPicture(path));
}

// The first paint reads it at the canvas's size (382 x 345 under openbox).
void BM_StretchTitlePicture(benchmark::State& state)
{
    const platform::Picture title = platform::loadPicture(stageFile("stt.bmp"));
    for (auto _ : state)
        benchmark::DoNotOptimize(title.scaled(QSize(382, 345)));
}

// The tune is decoded whole at start-up.
void BM_DecodeTune(benchmark::State& state)
{
    const QString path = stageFile("o.wav");
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::sound::decodeFile(path));
}

BENCHMARK(BM_WingPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowIcon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTitlePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchTitlePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTune)->Unit(benchmark::kMillisecond);

} // namespace
