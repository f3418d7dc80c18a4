// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// A picture as an image control holds it. The story pages are large 24-bit
// BMPs shown at a fraction of their size: such a file stays open and is read
// straight into the size it is shown at, so that a page costs a window's
// worth of memory and no full decode. Any other picture is decoded whole.

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace platform {

class Picture {
public:
    Picture() = default;
    // Pixels already in memory (the hero's wing frames, the tests' pictures).
    Picture(QImage pixels);   // NOLINT: a picture is made from an image anywhere one is expected

    bool isNull() const;
    QSize size() const;
    // The picture stretched smoothly to `target` device pixels, as RGB32.
    // Null when a file that was whole at loading can no longer be read.
    QImage scaled(QSize target) const;
    // The whole picture at its own size.
    QImage toImage() const { return scaled(size()); }
    // The same for copies of one picture, different for different ones.
    qint64 cacheKey() const;

    // Copies of one loaded file, or pictures of the same pixels.
    friend bool operator==(const Picture& a, const Picture& b);

    // A few words on what the picture shows, for screen readers.
    const QString& description() const { return description_; }
    void setDescription(const QString& words) { description_ = words; }

private:
    friend Picture loadPicture(const QString& path);
    struct File;
    std::shared_ptr<const File> file_;
    QImage pixels_;
    QString description_;
};

// Loads a picture file for an image; a missing, unreadable or damaged file
// is a GameError.
Picture loadPicture(const QString& path);

namespace picture_detail {

// How the rows of an uncompressed 24-bit BMP lie in its file.
struct BmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    qint64 pixelsAt = 0;
    qint64 rowBytes = 0;
};

// Reads the rows of such a BMP from the open file `fd` and stretches them to
// `target`: area averaging where it shrinks, linear between pixel centres
// where it grows, exactly the file's pixels at its own size. Null when the
// file cannot be read whole.
QImage readStretched(int fd, const BmpLayout& layout, QSize target);

} // namespace picture_detail

} // namespace platform
