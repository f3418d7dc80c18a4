// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Draws the story pictures, writes the tune and the desktop icons.
//
//   make_assets PICTURE_DIR [ICON_DIR]
//
// PICTURE_DIR receives stt.bmp, open0.bmp, open1.bmp, end0.bmp, end1.bmp and
// o.wav; ICON_DIR, if given, receives <size>/hoshiwatari.png for each icon
// size the desktops ask for and scalable/hoshiwatari.svg. The output is the
// same, byte for byte, on every run.

#include "assets/builtin_art.h"
#include "assets/story_pages.h"
#include "assets/tune.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QFontDatabase>
#include <QRawFont>
#include <QSvgGenerator>

#include <sndfile.h>

#include <algorithm>
#include <cstdio>

namespace {

bool writeTune(const QString &path)
{
    const std::vector<std::int16_t> samples = tune::render();
    SF_INFO info{};
    info.samplerate = tune::kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "make_assets: %s: %s\n", qPrintable(path), sf_strerror(nullptr));
        return false;
    }
    const sf_count_t written = sf_write_short(file, samples.data(), sf_count_t(samples.size()));
    const bool ok = written == sf_count_t(samples.size());
    if (!ok)
        std::fprintf(stderr, "make_assets: %s: %s\n", qPrintable(path), sf_strerror(file));
    return sf_close(file) == 0 && ok;
}

bool writeImage(const QImage &img, const QString &path, const char *format)
{
    if (img.save(path, format))
        return true;
    std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(path));
    return false;
}

// Without its Japanese font the title would be lettered in empty boxes.
bool titleFontInstalled()
{
    const QFont font = pages::titleFont();
    const QStringList wanted = font.families();
    const QStringList installed = QFontDatabase::families();
    bool ok = std::any_of(wanted.begin(), wanted.end(),
                          [&](const QString &family) { return installed.contains(family); });
    const QRawFont raw = ok ? QRawFont::fromFont(font) : QRawFont();
    // An invalid raw font has no family to ask for (Qt crashes on it).
    const QString given = raw.isValid() ? raw.familyName() : QStringLiteral("no font");
    ok = ok && raw.isValid() && wanted.contains(given);
    for (const QChar c : pages::titleText())
        ok = ok && raw.supportsCharacter(c);
    if (!ok)
        std::fprintf(stderr,
                     "make_assets: the title is lettered in the Japanese font %s; fontconfig gives "
                     "\"%s\", which lacks its letters. Install the Debian package fonts-ipafont-gothic.\n",
                     qPrintable(wanted.join(QStringLiteral(" or "))), qPrintable(given));
    return ok;
}

bool writeScalableIcon(const QString &path)
{
    constexpr int kSize = 256;
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(kSize, kSize));
    svg.setViewBox(QRect(0, 0, kSize, kSize));
    svg.setTitle(QStringLiteral("ホシワタリ"));
    svg.setDescription(QStringLiteral("A golden star on a night sky, and the boy flying up to it"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    art::paintIconOn(p, kSize);
    return p.end();
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing text needs a GUI application, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: make_assets PICTURE_DIR [ICON_DIR]\n");
        return 2;
    }
    const QDir out(args[1]);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "make_assets: cannot make %s\n", qPrintable(out.path()));
        return 1;
    }

    if (!titleFontInstalled())
        return 1;
    bool ok = true;
    for (const pages::Page &page : pages::drawAll())
        ok = writeImage(page.picture, out.filePath(page.fileName), "BMP") && ok;
    ok = writeTune(out.filePath("o.wav")) && ok;

    if (args.size() == 3) {
        const QDir icons(args[2]);
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString dir = icons.filePath(QString::number(size));
            ok = QDir().mkpath(dir) && ok;
            ok = writeImage(art::iconImage(size), QDir(dir).filePath("hoshiwatari.png"), "PNG") && ok;
        }
        ok = QDir().mkpath(icons.filePath("scalable")) && ok;
        ok = writeScalableIcon(icons.filePath("scalable/hoshiwatari.svg")) && ok;
        // The wing frames go into the program as they are drawn here.
        for (int frame : {0, 1})
            ok = writeImage(art::wingPicture(frame), icons.filePath(QStringLiteral("wing%1.png").arg(frame)), "PNG")
                 && ok;
    }
    return ok ? 0 : 1;
}
