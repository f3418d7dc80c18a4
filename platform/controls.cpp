#include "platform/controls.h"

#include "platform/canvas.h"
#include "platform/game_error.h"

#include <QFileInfo>
#include <QImageReader>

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

QImage loadPicture(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QFileInfo info(path);
    if (!info.exists())
        throw GameError(QStringLiteral("絵のファイル「%1」が見つかりません。").arg(name), path);
    if (!info.isFile())
        throw GameError(QStringLiteral("絵のファイル「%1」はファイルではありません。").arg(name), path);

    QImageReader reader(path);
    // A damaged header may claim any size: refuse to allocate more than a
    // generous picture could ever need instead of running out of memory.
    reader.setAllocationLimit(256);
    const QSize claimed = reader.size();
    if (claimed.isValid() && (claimed.width() > 16384 || claimed.height() > 16384))
        throw GameError(QStringLiteral("絵のファイル「%1」の大きさが異常です（%2 × %3）。")
                            .arg(name).arg(claimed.width()).arg(claimed.height()),
                        path);
    QImage picture = reader.read();
    if (picture.isNull())
        throw GameError(QStringLiteral("絵のファイル「%1」を読み込めません（%2）。")
                            .arg(name, reader.errorString()),
                        path);
    return picture;
}

} // namespace platform
