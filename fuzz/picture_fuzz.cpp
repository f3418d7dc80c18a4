// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The picture loader on any file: it returns a picture of a sane size or
// throws GameError, and never crashes, hangs or asks for gigabytes (the
// fuzzer's memory limit catches that).

#include "platform/window/controls.h"
#include "platform/session/game_error.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtGlobal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString folder;
QString picturePath;

void removeFolder()
{
    QDir(folder).removeRecursively();
}

void writePicture(const char* data, qsizetype size)
{
    QFile f(picturePath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data, size) != size) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(picturePath));
        std::abort();
    }
}

void load()
{
    try {
        const platform::Picture picture = platform::loadPicture(picturePath);
        const QSize size = picture.size();
        if (picture.isNull() || size.width() > 16384 || size.height() > 16384) {
            std::fprintf(stderr, "loaded a picture of %d x %d\n", size.width(), size.height());
            std::abort();
        }
        // Shown at a window's size, shrunk and grown: a picture that loaded
        // is read whole.
        for (const QSize target : {QSize(37, 29), QSize(size.width() * 2 + 1, size.height() + 3)}) {
            const QImage shown = picture.scaled(target);
            if (shown.size() != target) {
                std::fprintf(stderr, "a %d x %d picture shown at %d x %d came out %d x %d\n", size.width(),
                             size.height(), target.width(), target.height(), shown.width(), shown.height());
                std::abort();
            }
        }
    } catch (const platform::GameError& e) {
        if (e.file() != picturePath) {
            std::fprintf(stderr, "the error names %s\n", qPrintable(e.file()));
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char dir[] = "/tmp/hw-picture-fuzz-XXXXXX";
    if (!::mkdtemp(dir))
        std::abort();
    folder = QString::fromLocal8Bit(dir);
    picturePath = folder + QStringLiteral("/open0.bmp");
    std::atexit(removeFolder);
    // Damaged files make the image readers talk; the fuzzer's own report
    // is what counts.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Load the image format plugins once, before leaks are counted.
    QImage warm(2, 2, QImage::Format_RGB888);
    warm.fill(Qt::red);
    for (const char* format : {"BMP", "PNG"}) {
        warm.save(picturePath, format);
        load();
    }
    writePicture("garbage", 7);
    load();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writePicture(reinterpret_cast<const char*>(data), qsizetype(size));
    load();
    return 0;
}
