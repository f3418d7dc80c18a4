// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The canvas painted: each control back to front over the black background,
// only where something changed, with the pictures stretched to their boxes
// ahead of the paint that needs them.
#include "platform/window/canvas.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

QFont labelFont(double pointSize)
{
    QFont f;
    // IPA P Gothic keeps the metrics of the classic Japanese desktop font.
    f.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    f.setPointSizeF(pointSize);
    return f;
}

// How a label's text is laid out in its box: the same for painting it and
// for finding where it lies.
struct TextLayout {
    QString text;
    int flags;
};

TextLayout layoutOf(const Label& label)
{
    QString text = label.text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const int flags = Qt::AlignTop | Qt::TextWordWrap
                      | (label.alignment() == Label::Align::Left ? Qt::AlignLeft : Qt::AlignHCenter);
    return {text, flags};
}

// Antialiased glyphs may reach a little past the text's bounding box.
constexpr int kInkMargin = 2;

} // namespace

void Canvas::controlChanged(const Control& c, const QRectF& oldBox)
{
    // Told only while a screen reader listens: otherwise nothing is made.
    if (QAccessible::isActive())
        if (CanvasReader* r = reader())
            r->changed(const_cast<Control&>(c));
    if (c.kind() == Control::Kind::Label) {
        labelChanged(static_cast<const Label&>(c), oldBox);
        return;
    }
    repaintArea(oldBox, c.box());
    if (c.kind() == Control::Kind::Image && oldBox.size() != c.box().size())
        static_cast<const Image&>(c).lastGrowth_ = c.box().size() - oldBox.size();
    // A new picture is stretched while the paint is on its way.
    if (c.kind() == Control::Kind::Image && c.visible() && isVisible())
        stretch(static_cast<const Image&>(c), toDevice(c.box(), size()), devicePixelRatioF());
}

void Canvas::labelChanged(const Label& label, const QRectF& oldBox)
{
    // The label lies over the whole window but draws only its text: a new
    // distance repaints where the text was and where it is now, not the
    // window. Where it was is known once it has been painted at this size.
    if (!isVisible()) {
        label.inkedValid_ = false;   // the first paint draws everything anyway
        return;
    }
    const QSize s = size();
    const QRect before = label.inkedValid_ && label.inkedFor_ == s
                             ? label.inked_
                             : toDevice(oldBox, s).adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
    QRect after;
    if (label.visible() && !label.text().isEmpty()) {
        const TextLayout layout = layoutOf(label);
        const QFontMetrics metrics(labelFont(label.fontPointSize()), this);
        after = metrics.boundingRect(toDevice(label.box(), s), layout.flags, layout.text)
                    .adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
    }
    label.inked_ = after;
    label.inkedFor_ = s;
    label.inkedValid_ = true;
    update(before.united(after));
}

void Canvas::repaintArea(const QRectF& before, const QRectF& after)
{
    // Only what the control covered before and covers now needs painting.
    const QRect area = toDevice(before, size()).united(toDevice(after, size()));
    update(area.adjusted(-2, -2, 2, 2));
}

bool Canvas::stretch(const Image& img, const QRect& r, double dpr) const
{
    if (img.picture_.isNull() || r.width() <= 0 || r.height() <= 0)
        return false;
    const QSize target(int(std::lround(r.width() * dpr)), int(std::lround(r.height() * dpr)));
    // Stretching a large picture is the costliest step of a paint: keep
    // the stretched copy until the picture or its size changes.
    const qint64 key = img.picture_.cacheKey();
    if (img.scaled_.size() == target && img.scaledKey_ == key)
        return true;
    if (const QImage* kept = img.keptStretch(key, target)) {
        img.scaled_ = *kept;
        img.scaledKey_ = key;
        return true;
    }
    QImage scaled = img.picture_.scaled(target);
    // A file gone bad since it was loaded: the last copy, stretched.
    if (scaled.isNull() && !img.scaled_.isNull())
        scaled = img.scaled_.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return false;
    img.scaled_ = std::move(scaled);
    img.scaled_.setDevicePixelRatio(dpr);
    img.scaledKey_ = key;
    img.keepStretch(key, img.scaled_);
    return true;
}

bool Canvas::stretchAhead(bool stretchOne)
{
    // The sizes on whole pixels of a side of `length` percent of `pixels`,
    // wherever it starts: its ends are rounded each on its own.
    const auto lengths = [](double length, int pixels) {
        const double exact = length * pixels / 100.0;
        const int below = int(std::floor(exact));
        return std::array<int, 2>{below, exact > below ? below + 1 : below};
    };
    const double dpr = devicePixelRatioF();
    for (const Control* c : stack_) {
        if (c->kind() != Control::Kind::Image || !c->visible())
            continue;
        const auto& img = static_cast<const Image&>(*c);
        if (img.previous_.isNull())
            continue;
        const QSizeF now = c->box().size();
        const QSizeF next = now + img.lastGrowth_;
        for (const QSizeF& box : {now, next})
            for (const Picture* picture : {&img.picture_, &img.previous_})
                for (const int w : lengths(box.width(), width()))
                    for (const int h : lengths(box.height(), height())) {
                        const QSize target(int(std::lround(w * dpr)), int(std::lround(h * dpr)));
                        if (target.isEmpty() || img.keptStretch(picture->cacheKey(), target))
                            continue;
                        if (!stretchOne)
                            return true;
                        QImage scaled = picture->scaled(target);
                        if (scaled.isNull())
                            return false;
                        scaled.setDevicePixelRatio(dpr);
                        img.keepStretch(picture->cacheKey(), scaled);
                        return true;
                    }
    }
    return false;
}

void Canvas::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The window system's paint follows a resize some milliseconds later
    // (the first one, once the window manager has framed the window): the
    // pictures are stretched to the new size meanwhile, not in the paint.
    if (!isVisible())
        return;
    const double dpr = devicePixelRatioF();
    for (const Control* c : stack_)
        if (c->kind() == Control::Kind::Image && c->visible())
            stretch(static_cast<const Image&>(*c), toDevice(c->box(), size()), dpr);
}

void Canvas::paintControl(QPainter& p, const Control& c, QSize size, const QRect* dirty) const
{
    const QRect r = toDevice(c.box(), size);
    if (dirty && !dirty->intersects(r))
        return;
    switch (c.kind()) {
    case Control::Kind::Image: {
        const auto& img = static_cast<const Image&>(c);
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        if (stretch(img, r, dpr))
            p.drawImage(r.topLeft(), img.scaled_);
        return;
    }
    case Control::Kind::Label: {
        const auto& label = static_cast<const Label&>(c);
        if (label.text().isEmpty())
            return;
        // The label covers the whole window, its text only a little of it:
        // a repaint for a star or the hero need not lay the text out again.
        if (dirty && label.inkedValid_ && label.inkedFor_ == size && !dirty->intersects(label.inked_))
            return;
        const TextLayout layout = layoutOf(label);
        p.setFont(labelFont(label.fontPointSize()));
        p.setPen(label.textColor());
        QRect inked;
        p.drawText(r, layout.flags, layout.text, &inked);
        label.inked_ = inked.adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
        label.inkedFor_ = size;
        label.inkedValid_ = true;
        return;
    }
    case Control::Kind::Shape: {
        const auto& shape = static_cast<const Shape&>(c);
        // The largest circle centred in the box: the smaller side is its diameter.
        const QRectF exact(c.left() * size.width() / 100.0, c.top() * size.height() / 100.0,
                           c.width() * size.width() / 100.0, c.height() * size.height() / 100.0);
        // On whole pixels: a fractional disc costs twice as much to fill.
        const int d = int(std::lround(std::min(exact.width(), exact.height())));
        if (d < 1)
            return;
        const QPoint centre(int(std::lround(exact.center().x())), int(std::lround(exact.center().y())));
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        // Each covered pixel becomes NOT(star colour OR pixel).
        p.setCompositionMode(QPainter::RasterOp_NotSourceAndNotDestination);
        p.setPen(Qt::NoPen);
        p.setBrush(shape.fillColor());
        p.drawEllipse(QRect(centre.x() - d / 2, centre.y() - d / 2, d, d));
        p.restore();
        return;
    }
    }
}

void Canvas::paintScene(QPainter& p, QSize size, const QRect* dirty) const
{
    p.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    for (const Control* c : stack_)
        if (c->visible())
            paintControl(p, *c, size, dirty);
}

void Canvas::paintArea(QPainter& p, QSize size, const QRegion& area) const
{
    // Qt fills a disc through a clip of several rectangles span by span
    // against each of them, several times slower than through one.
    for (const QRect& part : area) {
        p.setClipRect(part);
        paintScene(p, size, &part);
    }
}

QImage Canvas::render(QSize size) const
{
    QImage out(size, QImage::Format_RGB32);
    QPainter p(&out);
    paintScene(p, size);
    return out;
}

void Canvas::stretchAheadStep()
{
    stretchAheadQueued_ = false;
    // At most as many as are kept: a copy pushed out by another is not
    // made again until the next paint.
    if (isVisible() && size_t(++stretchedAhead_) <= Image::kKeptStretches && stretchAhead(true) && stretchAhead(false)) {
        stretchAheadQueued_ = true;
        QMetaObject::invokeMethod(this, &Canvas::stretchAheadStep, Qt::QueuedConnection);
    }
}

void Canvas::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    paintArea(p, size(), e->region());
    // Once this frame is out, the pictures that take turns are stretched
    // to the sizes their box may take next, one at a time so that a click
    // waits for one at most: the next beat finds its frame ready.
    if (!stretchAheadQueued_ && stretchAhead(false)) {
        stretchAheadQueued_ = true;
        stretchedAhead_ = 0;
        QMetaObject::invokeMethod(this, &Canvas::stretchAheadStep, Qt::QueuedConnection);
    }
    if (!painted_) {
        painted_ = true;
        // Queued: the painted frame goes to the window system first.
        QTimer::singleShot(0, this, [this] {
            if (afterFirstPaint)
                afterFirstPaint();
        });
    }
}

} // namespace platform
