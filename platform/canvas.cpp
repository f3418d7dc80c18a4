// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/canvas.h"

#include "platform/accessibility.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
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

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Antialiased glyphs may reach a little past the text's bounding box.
constexpr int kInkMargin = 2;

} // namespace

Canvas::Canvas(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Takes the keyboard when the window is activated: the switch keys.
    setFocusPolicy(Qt::StrongFocus);
    installCanvasAccessibility();
}

Canvas::~Canvas()
{
    accessible_.reset();
    for (Control* c : stack_)
        c->canvas_ = nullptr;
}

ControlAccessibility& Canvas::accessibility() const
{
    if (!accessible_)
        accessible_ = std::make_unique<ControlAccessibility>(const_cast<Canvas&>(*this));
    return *accessible_;
}

void Canvas::add(Control& c)
{
    if (c.canvas_ == this)
        return;
    if (c.canvas_)
        c.canvas_->remove(c);
    c.canvas_ = this;
    stack_.push_back(&c);
    controlChanged(c, c.box());
}

void Canvas::remove(Control& c)
{
    auto it = std::find(stack_.begin(), stack_.end(), &c);
    if (it == stack_.end())
        return;
    // Called from the control's destructor too: only its box may be read.
    repaintArea(c.box(), c.box());
    stack_.erase(it);
    c.canvas_ = nullptr;
    if (pressed_ == &c)
        pressed_ = nullptr;
    if (accessible_)
        accessible_->forget(c);
}

void Canvas::bringToFront(Control& c)
{
    auto it = std::find(stack_.begin(), stack_.end(), &c);
    if (it == stack_.end() || it + 1 == stack_.end())
        return;
    stack_.erase(it);
    stack_.push_back(&c);
    controlChanged(c, c.box());
}

void Canvas::sendToBack(Control& c)
{
    auto it = std::find(stack_.begin(), stack_.end(), &c);
    if (it == stack_.end() || it == stack_.begin())
        return;
    stack_.erase(it);
    stack_.insert(stack_.begin(), &c);
    controlChanged(c, c.box());
}

Control* Canvas::controlAt(QPointF logical) const
{
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        Control* c = *it;
        if (!c->visible() || c->kind() == Control::Kind::Shape)
            continue;
        const QRectF b = c->box();
        if (logical.x() >= b.left() && logical.x() < b.right() && logical.y() >= b.top()
            && logical.y() < b.bottom())
            return c;
    }
    return nullptr;
}

QPointF Canvas::toLogical(QPointF device) const
{
    const double w = std::max(1, width());
    const double h = std::max(1, height());
    return {device.x() * 100.0 / w, device.y() * 100.0 / h};
}

QRect Canvas::toDevice(const QRectF& logical, QSize size) const
{
    const double sx = size.width() / 100.0;
    const double sy = size.height() / 100.0;
    const int x0 = int(std::lround(logical.left() * sx));
    const int y0 = int(std::lround(logical.top() * sy));
    const int x1 = int(std::lround(logical.right() * sx));
    const int y1 = int(std::lround(logical.bottom() * sy));
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

void Canvas::controlChanged(const Control& c, const QRectF& oldBox)
{
    // Told only while a screen reader listens: otherwise nothing is made.
    if (QAccessible::isActive())
        accessibility().changed(const_cast<Control&>(c));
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

void Canvas::pressAt(QPointF device, Qt::MouseButton button)
{
    Control* c = controlAtPixel(device);
    if (c) {
        // A click is a left press and release over the same control.
        pressed_ = button == Qt::LeftButton ? c : nullptr;
        return;
    }
    pressed_ = nullptr;
    if (onMouseDown)
        onMouseDown(button);
}

void Canvas::releaseAt(QPointF device, Qt::MouseButton button)
{
    Control* pressed = pressed_;
    pressed_ = nullptr;
    if (!pressed || button != Qt::LeftButton)
        return;
    if (controlAtPixel(device) == pressed && pressed->onClick)
        pressed->onClick();
}

void Canvas::secondPressOfDoubleClick()
{
    // The second press of a double click is neither a Click nor a MouseDown:
    // two quick clicks count as one.
    pressed_ = nullptr;
}

qint64 Canvas::switchNow() const
{
    return switchClockMs ? switchClockMs() : steadyMs();
}

bool Canvas::secondAcrossDevices(Device by, qint64 now) const
{
    return firstPress_ && firstPress_->by != by
           && now - firstPress_->at < QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void Canvas::mousePressEvent(QMouseEvent* e)
{
    const qint64 now = switchNow();
    if (e->button() == Qt::LeftButton && secondAcrossDevices(Device::Mouse, now)) {
        secondPressOfDoubleClick();
        firstPress_.reset();
        return;
    }
    pressAt(e->position(), e->button());
    if (e->button() == Qt::LeftButton)
        firstPress_ = FirstPress{now, Device::Mouse};
}

void Canvas::mouseReleaseEvent(QMouseEvent* e)
{
    releaseAt(e->position(), e->button());
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt's double click pairs two presses of the mouse. When the first of
    // them was already a double click's second (after a key), this one
    // begins a click again.
    if (e->button() == Qt::LeftButton && !firstPress_) {
        pressAt(e->position(), e->button());
        firstPress_ = FirstPress{switchNow(), Device::Mouse};
        return;
    }
    secondPressOfDoubleClick();
    firstPress_.reset();
}

bool Canvas::isSwitchKey(const QKeyEvent& e)
{
    // Only the plain keys: with Alt, Ctrl or Shift they belong to the menus
    // and to whatever else the desktop does with them.
    const Qt::KeyboardModifiers others = e.modifiers() & ~Qt::KeypadModifier;
    return others == Qt::NoModifier
           && (e.key() == Qt::Key_Space || e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter);
}

void Canvas::keyPressEvent(QKeyEvent* e)
{
    if (!isSwitchKey(*e)) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    // A key held down repeats: it is still the one press. So is a second
    // switch key pressed while the first is down, as a mouse button cannot
    // be pressed twice without a release.
    if (e->isAutoRepeat() || switchDown_ != 0)
        return;
    // A press while the page is held is not one: its release is none either.
    const qint64 now = switchNow();
    if (now < keysHeldUntil_)
        return;
    switchDown_ = e->key();
    // A press at the switch point, as a mouse press there; a second press
    // within the double-click time of the one that began a click, by a key
    // or the mouse, is a double click's, and the press after that begins a
    // click again.
    const bool second = firstPress_
                        && now - firstPress_->at < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (second) {
        secondPressOfDoubleClick();
        firstPress_.reset();
    } else {
        pressAt(switchPoint(), Qt::LeftButton);
        firstPress_ = FirstPress{now, Device::Key};
    }
}

void Canvas::keyReleaseEvent(QKeyEvent* e)
{
    if (!isSwitchKey(*e)) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    e->accept();
    if (e->isAutoRepeat() || e->key() != switchDown_)
        return;
    switchDown_ = 0;
    releaseAt(switchPoint(), Qt::LeftButton);
}

void Canvas::announce(const QString& words)
{
    if (onAnnounce)
        onAnnounce(words);
    if (QAccessible::isActive())
        accessibility().announce(words);
}

void Canvas::holdKeys(int ms)
{
    keysHeldUntil_ = switchNow() + ms;
    // A key pressed before the page showed and let go on it turns nothing.
    if (switchDown_ != 0)
        pressed_ = nullptr;
}

void Canvas::takeFocusBack()
{
    if (!hasFocus()) {
        // Qt tells a screen reader of the new focus itself.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus never left the canvas for Qt (a menu's popup takes the
    // keyboard without it), but it did for the screen reader.
    if (QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void Canvas::focusInEvent(QFocusEvent* e)
{
    if (QAccessible::isActive())
        accessibility().focusCameBack();
    QWidget::focusInEvent(e);
}

void Canvas::focusOutEvent(QFocusEvent* e)
{
    // A key released after the keyboard went elsewhere (a menu, a box)
    // never comes here: the press it began gives no click.
    switchDown_ = 0;
    QWidget::focusOutEvent(e);
}

} // namespace platform
