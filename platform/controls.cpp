#include "platform/controls.h"

#include "platform/canvas.h"
#include "platform/game_error.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cstdlib>

namespace platform {

Control::~Control()
{
    if (canvas_)
        canvas_->remove(*this);
}

void Control::changed()
{
    if (canvas_)
        canvas_->controlChanged(*this, box());
}

void Control::setVisible(bool on)
{
    if (visible_ == on)
        return;
    visible_ = on;
    changed();
}

void Control::move(float left, float top, float width, float height)
{
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    const QRectF old = box();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (canvas_)
        canvas_->controlChanged(*this, old);
}

void Label::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    changed();
}

void Label::setTextColor(QColor c)
{
    if (c == color_)
        return;
    color_ = c;
    changed();
}

void Label::setAlignment(Align a)
{
    if (a == align_)
        return;
    align_ = a;
    changed();
}

void Label::setFontPointSize(double pt)
{
    if (pt == pointSize_)
        return;
    pointSize_ = pt;
    changed();
}

void Image::setPicture(const QImage& picture)
{
    if (picture.cacheKey() == picture_.cacheKey())
        return;
    picture_ = picture;
    scaled_ = QImage();
    scaledKey_ = 0;
    changed();
}

void Shape::setFillColor(QColor c)
{
    if (c == fill_)
        return;
    fill_ = c;
    changed();
}

namespace {

// The bytes an uncompressed BMP needs for its pixels to be whole, or 0 when
// the header does not tell (compressed pixels, an unknown header).
qint64 bmpBytesNeeded(const QByteArray& head)
{
    if (head.size() < 26 || !head.startsWith("BM"))
        return 0;
    const auto u16 = [&](int at) { return qint64(uchar(head[at]) | uchar(head[at + 1]) << 8); };
    const auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    const qint64 pixelsAt = u32(10);
    const qint64 headerSize = u32(14);
    qint64 width = 0, height = 0, bits = 0;
    if (headerSize == 12) {   // the old OS/2 header: no compression
        width = u16(18);
        height = u16(20);
        bits = u16(24);
    } else if (headerSize >= 40 && head.size() >= 34) {
        const qint64 compression = u32(30);
        if (compression != 0 && compression != 3 && compression != 6)
            return 0;   // RLE, JPEG or PNG inside: the reader checks those itself
        width = qint32(u32(18));
        height = qint32(u32(22));
        bits = u16(28);
        if (height < 0)
            height = -height;   // stored top-down
    } else {
        return 0;
    }
    // The reader itself refuses more than 2^28 pixels; the bound also keeps
    // the sums below in range.
    if (width <= 0 || height <= 0 || width > (1 << 28) || height > (1 << 28) || bits <= 0 || bits > 32
        || pixelsAt < 14 + headerSize)
        return 0;
    // Rows are padded to four bytes; the last one's padding is not required.
    const qint64 rowBytes = (width * bits + 31) / 32 * 4;
    return pixelsAt + rowBytes * (height - 1) + (width * bits + 7) / 8;
}

} // namespace

QImage loadPicture(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QFileInfo info(path);
    if (!info.exists())
        throw GameError(QStringLiteral("絵のファイル「%1」が見つかりません。").arg(name), path);
    if (!info.isFile())
        throw GameError(QStringLiteral("絵のファイル「%1」はファイルではありません。").arg(name), path);

    // Opened here, so that a file the player may not read says so (the
    // reader would call it missing).
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw GameError(QStringLiteral("絵のファイル「%1」を開けません（%2）。").arg(name, file.errorString()),
                        path);

    const QByteArray head = file.peek(64);
    QImageReader reader(&file);
    // A damaged header may claim any size: refuse to allocate more than a
    // generous picture could ever need instead of running out of memory.
    reader.setAllocationLimit(256);
    const QByteArray format = reader.format();   // asked first: a failed size() forgets it
    // A top-down BMP reports its height as negative: the size counts either way.
    const QSize claimed = reader.size();
    const int claimedWidth = std::abs(claimed.width()), claimedHeight = std::abs(claimed.height());
    if (claimedWidth > 16384 || claimedHeight > 16384)
        throw GameError(QStringLiteral("絵のファイル「%1」の大きさが異常です（%2 × %3）。")
                            .arg(name).arg(claimedWidth).arg(claimedHeight),
                        path);
    // The BMP reader shows a file cut short as a whole picture, the missing
    // rows made up: a damaged file must not pass for a picture.
    if (format == "bmp") {
        const qint64 needed = bmpBytesNeeded(head);
        if (needed > 0 && file.size() < needed)
            throw GameError(QStringLiteral("絵のファイル「%1」が途中で切れています（%2 バイトのうち %3 バイト）。")
                                .arg(name).arg(needed).arg(file.size()),
                            path);
    }
    QImage picture = reader.read();
    if (picture.isNull())
        throw GameError(QStringLiteral("絵のファイル「%1」を読み込めません（%2）。")
                            .arg(name, reader.errorString()),
                        path);
    return picture;
}

} // namespace platform
