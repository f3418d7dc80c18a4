// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The window's client area: paints the lightweight controls over the black
// background in stacking order, on the 100 x 100 logical grid, and turns
// mouse presses into the controls' clicks or the window's MouseDown.

#include "platform/controls.h"

#include <QWidget>
#include <functional>
#include <vector>

namespace platform {

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);
    ~Canvas() override;

    // Stacking order: a control added later lies in front.
    void add(Control& c);
    void remove(Control& c);
    void bringToFront(Control& c);
    void sendToBack(Control& c);
    const std::vector<Control*>& stacking() const { return stack_; }

    // The topmost visible label or image whose box holds the point (logical units).
    Control* controlAt(QPointF logical) const;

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
    // Once, just after the first paint has reached the screen: for work that
    // must not hold up the first picture.
    std::function<void()> afterFirstPaint;

    QSize sizeHint() const override { return {320, 320}; }

    // Called by a control whose look changed: repaints the area it covers.
    void controlChanged(const Control& c, const QRectF& oldBox);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void repaintArea(const QRectF& before, const QRectF& after);
    void labelChanged(const Label& label, const QRectF& oldBox);
    QPointF toLogical(QPointF device) const;
    QRect toDevice(const QRectF& logical, QSize size) const;
    void paintControl(QPainter& p, const Control& c, QSize size, const QRect* dirty) const;
    // Makes the image's stretched copy for device rectangle r; false when
    // there is nothing to draw.
    bool stretch(const Image& img, const QRect& r, double dpr) const;

    std::vector<Control*> stack_;
    Control* pressed_ = nullptr;   // the control under a left press, awaiting release
    bool painted_ = false;
};

} // namespace platform
