// SPDX-FileCopyrightText: 2027 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// What a screen reader is told of a canvas. The canvas only says when its
// controls change and when it has the keyboard again; what a screen reader
// makes of that is platform/accessibility's, which gives each canvas its
// reader through setCanvasReaderMaker. With no maker, nothing is told.

#include <QString>

#include <functional>
#include <memory>

namespace platform {

class Canvas;
class Control;

class CanvasReader {
public:
    virtual ~CanvasReader() = default;
    // A control changed while a screen reader listens.
    virtual void changed(Control& c) = 0;
    // Words the game has the canvas say, once the current step of the
    // game is over.
    virtual void announce(const QString& words) = 0;
    // The control leaves the canvas (or is destroyed).
    virtual void forget(Control& c) = 0;
    // The canvas has the keyboard again.
    virtual void focusCameBack() = 0;
    // The words announced in this step are a page's that must be heard in
    // full (one that ends a flight): keys pressed on it do not cut them off.
    virtual void holdWords() = 0;
};

using CanvasReaderMaker = std::function<std::unique_ptr<CanvasReader>(Canvas&)>;
void setCanvasReaderMaker(CanvasReaderMaker make);

} // namespace platform
