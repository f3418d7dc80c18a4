// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/controls.h"

#include "platform/canvas.h"

namespace platform {

// Each setter returns early when the value is unchanged; otherwise it stores the value and tells
// the canvas, if the control is on one, so that a repaint follows. Destroying a control takes it
// off its canvas, which holds plain pointers.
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
    // Taken before the fields change: the canvas needs both the area the control leaves and the
    // one it now covers, and changed() would pass only the new box.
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

void Image::setPicture(const Picture& picture)
{
    if (picture.cacheKey() == picture_.cacheKey())
        return;
    picture_ = picture;
    // The stretched copy was made from the old picture, so it goes before the repaint is asked
    // for.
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

} // namespace platform
