// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The canvas's controls in their stacking order, and where each lies: its
// painting is in canvas_painting.cpp, its keys and mouse in canvas_input.cpp.
#include "platform/window/canvas.h"

#include <QAccessible>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A function-local static is built on first use, so a maker can be set even during another file's
// static initialisation. It stays empty until then, which reader() tests for.
CanvasReaderMaker& readerMaker()
{
    static CanvasReaderMaker make;
    return make;
}

} // namespace

// Only canvases that have not yet made their reader are affected, since reader() keeps the one it
// has.
void setCanvasReaderMaker(CanvasReaderMaker make)
{
    readerMaker() = std::move(make);
}

Canvas::Canvas(QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the area before a paint event, so painting must cover every pixel it is
    // asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Takes the keyboard when the window is activated: the switch keys.
    setFocusPolicy(Qt::StrongFocus);
}

Canvas::~Canvas()
{
    // The reader goes first, while the stack is intact. The controls are not owned and may outlive
    // the canvas, so their back pointers are cleared.
    reader_.reset();
    for (Control* c : stack_)
        c->canvas_ = nullptr;
}

CanvasReader* Canvas::reader() const
{
    if (!reader_ && readerMaker())
        reader_ = readerMaker()(const_cast<Canvas&>(*this));
    return reader_.get();
}

void Canvas::add(Control& c)
{
    // Adding a control twice keeps its place in the stack.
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
    // A later release would otherwise compare against, and perhaps click, a control that is gone.
    if (pressed_ == &c)
        pressed_ = nullptr;
    if (reader_)
        reader_->forget(c);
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

void Canvas::placeBehind(Control& c, const Control& front)
{
    auto it = std::find(stack_.begin(), stack_.end(), &c);
    if (it == stack_.end() || &c == &front || std::find(stack_.begin(), stack_.end(), &front) == stack_.end())
        return;
    stack_.erase(it);
    // `front` is looked up again because the erase shifts positions: in [a, b, c], placing a
    // behind c leaves [b, c], then gives [b, a, c].
    stack_.insert(std::find(stack_.begin(), stack_.end(), &front), &c);
    controlChanged(c, c.box());
}

Control* Canvas::controlAt(QPointF logical) const
{
    // The last in the stack lies in front, so the search runs backwards; shapes let the point
    // through to what lies behind.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        Control* c = *it;
        if (!c->visible() || c->kind() == Control::Kind::Shape)
            continue;
        const QRectF b = c->box();
        // Right and bottom edges are excluded, so a point at x = 50 between boxes 0..50 and
        // 50..100 hits only the second.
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
    // Edges are rounded, not widths, so neighbours meet without gap or overlap: at 320 pixels, 33
    // gives 105.6, hence 106 for both.
    const int x0 = int(std::lround(logical.left() * sx));
    const int y0 = int(std::lround(logical.top() * sy));
    const int x1 = int(std::lround(logical.right() * sx));
    const int y1 = int(std::lround(logical.bottom() * sy));
    // QRect's corners are inclusive, hence the - 1.
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

void Canvas::announce(const QString& words)
{
    if (onAnnounce)
        onAnnounce(words);
    if (QAccessible::isActive())
        if (CanvasReader* r = reader())
            r->announce(words);
}

} // namespace platform
