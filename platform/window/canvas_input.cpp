// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The canvas's one switch: a left press and release over a control is its
// click, the space bar and Return press in the middle of the window, and a
// second press soon after, by either, is a double click's; and the focus,
// which the keys need.
#include "platform/window/canvas.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

#include <chrono>

namespace platform {

namespace {

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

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
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat() && onEscape) {
        e->accept();
        onEscape();
        return;
    }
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

void Canvas::holdKeys(int ms)
{
    keysHeldUntil_ = switchNow() + ms;
    if (QAccessible::isActive())
        if (CanvasReader* r = reader())
            r->holdWords();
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
        if (CanvasReader* r = reader())
            r->focusCameBack();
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
