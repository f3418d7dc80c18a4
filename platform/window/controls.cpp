// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/window/controls.h"

#include <utility>

namespace platform {

// Setters here drop a value equal to the current one, and otherwise store it before telling the
// host, which reads the new look back from the control. Most changes go through changed(); a move
// reports the former box itself. Image also remembers which pictures alternate, so that their
// stretched copies outlive a switch between them.
Control::~Control()
{
    // The derived part is already destroyed here: the host may use only what Control itself holds.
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

void Control::setAccessibleName(const QString& name)
{
    if (name == accessibleName_)
        return;
    accessibleName_ = name;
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
    // Not changed(), which would pass the new box as the old one and leave the vacated area
    // unpainted.
    if (canvas_)
        canvas_->controlChanged(*this, old);
}

// Leaving out `spoken` clears an earlier spoken form.
void Label::setText(const QString& text, const QString& spoken)
{
    if (text == text_ && spoken == spoken_)
        return;
    text_ = text;
    spoken_ = spoken;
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

void Image::setPicture(const Picture& picture)
{
    if (picture.cacheKey() == picture_.cacheKey())
        return;
    const qint64 before = picture_.cacheKey();
    // Shown A, B, A, B: the second A matches shownBefore_ and puts B in previous_; the second B
    // then only swaps.
    if (!previous_.isNull() && picture.cacheKey() == previous_.cacheKey()) {
        std::swap(picture_, previous_);
    } else if (picture.cacheKey() == shownBefore_) {
        // Back to the one before: the two take turns from now on.
        previous_ = std::move(picture_);
        picture_ = picture;
    } else {
        previous_ = Picture();
        picture_ = picture;
        stretched_.clear();
    }
    shownBefore_ = before;
    // Cleared before changed(), or a picture that fails to scale would be painted as the old one.
    scaled_ = QImage();
    scaledKey_ = 0;
    changed();
}

// The pointer leads into stretched_, so it may dangle after the next keepStretch or setPicture.
const QImage* Image::keptStretch(qint64 key, QSize size) const
{
    for (Stretched& s : stretched_)
        if (s.key == key && s.image.size() == size)
            return &s.image;
    return nullptr;
}

void Image::keepStretch(qint64 key, const QImage& image) const
{
    // Newest first, so that the resize drops the oldest.
    stretched_.insert(stretched_.begin(), Stretched{key, image});
    const size_t kept = previous_.isNull() ? 1 : kKeptStretches;
    if (stretched_.size() > kept)
        stretched_.resize(kept);
}

void Shape::setFillColor(QColor c)
{
    if (c == fill_)
        return;
    fill_ = c;
    // The box is unchanged, so just the shape's own area is repainted.
    changed();
}

} // namespace platform
