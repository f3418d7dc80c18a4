// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The window's client area: paints the lightweight controls over the black
// background in stacking order, on the 100 x 100 logical grid, and turns
// mouse presses into the controls' clicks or the window's MouseDown. The
// space bar and Return press there too, for players who play with one
// switch; screen readers find the controls through its reader
// (platform/window/canvas_reader.h).

#include "platform/window/canvas_reader.h"
#include "platform/window/controls.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Canvas : public QWidget, public ControlHost {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);
    ~Canvas() override;

    // Stacking order: a control added later lies in front.
    void add(Control& c);
    void remove(Control& c) override;
    void bringToFront(Control& c);
    void sendToBack(Control& c);
    // Just behind `front`, in front of whatever lay behind it; nothing
    // happens unless both are on this canvas.
    void placeBehind(Control& c, const Control& front);
    const std::vector<Control*>& stacking() const { return stack_; }

    // The topmost visible label or image whose box holds the point (logical units).
    Control* controlAt(QPointF logical) const;
    // The same for a point in the widget's pixels.
    Control* controlAtPixel(QPointF device) const { return controlAt(toLogical(device)); }
    // Where a control lies in the widget's pixels.
    QRect controlRect(const Control& c) const { return toDevice(c.box(), size()); }
    // Where a key press is a click: the middle of the window, which the
    // label covers from the first new game on.
    QPointF switchPoint() const { return {width() / 2.0, height() / 2.0}; }

    // What a screen reader is told of the controls, made at its first
    // question; null where no maker was set.
    CanvasReader* reader() const;

    // Paints every control into a painter covering `size` device pixels;
    // with `dirty`, only what lies in that rectangle.
    void paintScene(QPainter& p, QSize size, const QRect* dirty = nullptr) const;
    // Paints what lies in `area`, as the paint event does: one rectangle of
    // it at a time, each clipped to itself.
    void paintArea(QPainter& p, QSize size, const QRegion& area) const;
    // Renders the scene into an image of the given size (tests, benchmarks).
    QImage render(QSize size) const;

    // A press where no label or image lies; any button.
    std::function<void(Qt::MouseButton)> onMouseDown;
    // The Escape key pressed.
    std::function<void()> onEscape;
    // The clock that times two presses of the switch, by a key or by the
    // mouse, in milliseconds: the steady clock unless a test sets its own.
    // (Key events passed on by a screen reader carry no time of their own.)
    std::function<qint64()> switchClockMs;
    // Once, just after the first paint has reached the screen: for work that
    // must not hold up the first picture.
    std::function<void()> afterFirstPaint;

    QSize sizeHint() const override { return {320, 320}; }

    // Says `words` to a screen reader, if one listens, once the current step
    // of the game is over: the game decides what is said as the canvas turns.
    void announce(const QString& words);
    // Told of each announcement, whether a screen reader listens or not.
    std::function<void(const QString&)> onAnnounce;

    // A page whose words must be heard: for `ms` from now the switch keys
    // do not turn it (a press held from before gives no click either); the
    // mouse still does at once.
    void holdKeys(int ms);

    // Takes the keyboard back (after a menu or a box) and tells a screen
    // reader, which otherwise stays on the menu item it last read.
    void takeFocusBack();

    // Called by a control whose look changed: repaints the area it covers.
    void controlChanged(const Control& c, const QRectF& oldBox) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    // The steps of a mouse press, its release and the second press of a
    // double click; the switch keys take the same ones.
    void pressAt(QPointF device, Qt::MouseButton button);
    void releaseAt(QPointF device, Qt::MouseButton button);
    void secondPressOfDoubleClick();
    static bool isSwitchKey(const QKeyEvent& e);

    void repaintArea(const QRectF& before, const QRectF& after);
    void labelChanged(const Label& label, const QRectF& oldBox);
    QPointF toLogical(QPointF device) const;
    QRect toDevice(const QRectF& logical, QSize size) const;
    void paintControl(QPainter& p, const Control& c, QSize size, const QRect* dirty) const;
    // Makes the image's stretched copy for device rectangle r; false when
    // there is nothing to draw.
    bool stretch(const Image& img, const QRect& r, double dpr) const;
    // Whether a picture that takes turns lacks a stretched copy for a size
    // its box may take; with stretchOne, also makes the first one missing.
    bool stretchAhead(bool stretchOne);
    void stretchAheadStep();

    std::vector<Control*> stack_;
    Control* pressed_ = nullptr;   // the control under a left press, awaiting release
    bool painted_ = false;
    bool stretchAheadQueued_ = false;
    int stretchedAhead_ = 0;   // since the last paint
    int switchDown_ = 0;           // the switch key held down, if any
    qint64 keysHeldUntil_ = 0;     // on the switch clock: no key press counts before
    // The mouse and the switch keys are one switch. When its last press
    // that began a click was made, and by which: a second press soon after,
    // by either, is a double click's.
    enum class Device { Mouse, Key };
    struct FirstPress {
        qint64 at;
        Device by;
    };
    std::optional<FirstPress> firstPress_;
    qint64 switchNow() const;
    // Whether a press now is the second of a double click with the press
    // before it by another device (two of the mouse are Qt's to tell).
    bool secondAcrossDevices(Device by, qint64 now) const;
    mutable std::unique_ptr<CanvasReader> reader_;
};

} // namespace platform
