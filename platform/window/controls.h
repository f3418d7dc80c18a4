// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The window's lightweight controls: plain objects holding exactly what the
// game sets. They have no window of their own; the canvas paints them in
// stacking order and hit-tests them for clicks.

#include "platform/window/picture.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

namespace platform {

class Control;

// Where controls are shown (the canvas): told of every change of a
// control's look, with the box it covered before, and of its end.
class ControlHost {
public:
    virtual void controlChanged(const Control& c, const QRectF& oldBox) = 0;
    virtual void remove(Control& c) = 0;

protected:
    ~ControlHost() = default;
};

class Control {
public:
    enum class Kind { Label, Image, Shape };
    explicit Control(Kind kind) : kind_(kind) {}
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Kind kind() const { return kind_; }
    bool visible() const { return visible_; }
    void setVisible(bool on);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    // Box in the window's logical units (100 x 100 over the client area).
    float left() const { return left_; }
    float top() const { return top_; }
    float width() const { return width_; }
    float height() const { return height_; }
    QRectF box() const { return QRectF(left_, top_, width_, height_); }
    void move(float left, float top, float width, float height);
    void setWidth(float w) { move(left_, top_, w, height_); }
    void setHeight(float h) { move(left_, top_, width_, h); }

    // Labels and images take clicks; shapes let them through.
    std::function<void()> onClick;

    // What a screen reader calls an image, whatever picture it shows; an
    // image without one is called by its picture's description, a label by
    // its words.
    const QString& accessibleName() const { return accessibleName_; }
    void setAccessibleName(const QString& name);

protected:
    void changed();

private:
    friend class Canvas;
    Kind kind_;
    ControlHost* canvas_ = nullptr;
    bool visible_ = true;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    QString accessibleName_;
};

class Label final : public Control {
public:
    enum class Align { Left, Centre };
    Label() : Control(Kind::Label) {}
    const QString& text() const { return text_; }
    // The words shown, and those a screen reader reads for them (the game
    // gives a spoken form where a voice cannot read what is shown). Without
    // one, it reads what is shown.
    void setText(const QString& text, const QString& spoken = {});
    const QString& spoken() const { return spoken_; }
    QColor textColor() const { return color_; }
    void setTextColor(QColor c);
    Align alignment() const { return align_; }
    void setAlignment(Align a);
    double fontPointSize() const { return pointSize_; }
    void setFontPointSize(double pt);

private:
    friend class Canvas;
    QString text_;
    QString spoken_;
    QColor color_ = Qt::black;
    // Where its text lies on a canvas of size inkedFor_ (device pixels): a
    // repaint elsewhere skips it, a change repaints only there.
    mutable QRect inked_;
    mutable QSize inkedFor_;
    mutable bool inkedValid_ = false;
    Align align_ = Align::Centre;
    double pointSize_ = 9;
};

class Image final : public Control {
public:
    Image() : Control(Kind::Image) {}
    const Picture& picture() const { return picture_; }
    void setPicture(const Picture& picture);

private:
    friend class Canvas;
    Picture picture_;
    // The picture scaled for the last size it was painted at.
    mutable QImage scaled_;
    mutable qint64 scaledKey_ = 0;
    // Two pictures that take turns (the hero's wing frames, at every beat)
    // are kept stretched at each size the box takes as it moves (a box not
    // on whole pixels is a pixel taller or wider in some places), and at
    // the size it takes should it grow once more as it grew last, and the
    // canvas stretches the missing ones once a paint is out: stretching
    // anew is the costliest step between a click and its pixels. Only once
    // a picture has come back, so that a story page is not held.
    Picture previous_;
    qint64 shownBefore_ = 0;   // the picture shown before this one
    mutable QSizeF lastGrowth_;   // the box's last change of size
    struct Stretched {
        qint64 key;   // the picture's cacheKey
        QImage image;
    };
    mutable std::vector<Stretched> stretched_;   // the latest first
    // Two pictures at the four sizes a box can take on whole pixels, at
    // its size and the next.
    static constexpr size_t kKeptStretches = 16;
    const QImage* keptStretch(qint64 key, QSize size) const;
    void keepStretch(qint64 key, const QImage& image) const;
};

class Shape final : public Control {
public:
    Shape() : Control(Kind::Shape) {}
    QColor fillColor() const { return fill_; }
    void setFillColor(QColor c);

private:
    QColor fill_ = Qt::red;
};

} // namespace platform
