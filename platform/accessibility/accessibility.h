// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// What the canvas shows, told to screen readers through Qt's accessibility
// (AT-SPI on Linux). The canvas paints its controls itself, so without this
// a screen reader finds one unnamed area: here the label becomes a text
// whose words are those painted (or the spoken form the game gives beside
// them), and each picture a graphic with a name. What is said as the game
// goes is the game's to decide: it announces it through the canvas. None
// of it is made while no assistive technology listens.

#include "platform/window/canvas_reader.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

class Canvas;
class Control;

// Lets Qt ask a canvas for its accessible objects, and gives every canvas
// its reader. Called once at start-up, before the window is made; only adds
// a function to Qt's list.
void installCanvasAccessibility();

// The canvas's objects and the drop-downs' (platform/accessibility/menu_accessibility.h).
void installAccessibility();

// The words a screen reader reads for a control: the label's spoken form
// (or its text, its CR LF as line breaks), a picture's name; nothing while
// hidden.
QString spokenText(const Control& c);

// The controls a screen reader finds on the canvas, front to back: the
// shown label and the shown pictures. The stars are not among them.
std::vector<Control*> exposedControls(const Canvas& canvas);

// What the canvas shows, as a screen reader tells it. The page is the
// picture that fills the canvas (the title, a story or ending page), the
// words are the label's.
struct CanvasView {
    QString words;   // the label's spoken words, its CR LF as line breaks
    QString page;    // the words of the picture that fills the canvas, if any
    // The label shows nothing on the screen: its words, if it has any,
    // tell what to do with the picture, and are read after it.
    bool wordsUnseen = false;
    bool operator==(const CanvasView&) const = default;
};
CanvasView viewOf(const Canvas& canvas);

// What "where am I" reads on the canvas: what it shows now, in words.
QString describeView(const CanvasView& now);

// Words that must be heard in full, as a page that ends a flight has them.
// A screen reader stops speaking at every key press, also one the page
// takes no notice of (Orca does so for each press it is told of, before the
// game has the key), so words cut off by a press are said again, from their
// start, as the key is let go; a release cuts nothing.
class HeardInFull {
public:
    // Words said now, to be heard in full or not: the words said before
    // them are over.
    void said(const QString& words, bool inFull);
    // A key went down, or repeats as it is held: the words said before it
    // are cut off.
    void keyPressed();
    // A key was let go: the words to say again, if a press has cut them
    // off since they were last said; else none.
    QString keyReleased();

private:
    QString words_;
    bool cut_ = false;
};

// The accessible objects of one canvas's controls, made when a screen
// reader first asks for them or a control changes while one listens. Each
// control keeps what it last told, so that a change sends the events a
// screen reader speaks (the new words, a new name) and no others.
class ControlAccessibility final : public CanvasReader {
public:
    explicit ControlAccessibility(Canvas& canvas);
    ~ControlAccessibility() override;
    ControlAccessibility(const ControlAccessibility&) = delete;
    ControlAccessibility& operator=(const ControlAccessibility&) = delete;

    QAccessibleInterface* interfaceOf(Control& c);
    // Only while accessibility is active: compares the control with what it
    // told last and sends the events for what changed.
    void changed(Control& c) override;
    // The control leaves the canvas (or is destroyed): its object goes.
    void forget(Control& c) override;

    // The notice: an object that shows itself anew with each announcement,
    // which screen readers speak at once wherever the focus is. Null while
    // nothing has been announced.
    QAccessibleInterface* notice() const;
    // Says `words` once the changes of the current step of the game are
    // made, however many controls it changes; the last words of a step win.
    void announce(const QString& words) override;
    // The canvas has the keyboard again. The first time, the screen reader
    // reads the canvas itself; afterwards (a box closed) what turned while
    // the focus was away is said then.
    void focusCameBack() override;
    // The words of this step are heard in full: said again once a key
    // pressed on the canvas has cut them off (HeardInFull).
    void holdWords() override;

private:
    struct Told {
        QAccessible::Id id = 0;
        bool exposed = false;
        QString words;
    };
    Told& entry(Control& c, bool asked);
    // Tells the screen reader again that the canvas has the focus, so that
    // it takes the canvas's new name (what it shows) for "where am I".
    void refreshFocus();
    void sayAfterThisStep();
    void sayPending();

    Canvas& canvas_;
    std::unordered_map<const Control*, Told> told_;
    QString pending_;   // what the current step has to say
    QAccessible::Id notice_ = 0;
    bool sayingQueued_ = false;
    bool focusedOnce_ = false;
    QString owed_;   // what turned while the focus was away
    void say(const QString& words, bool inFull = false);

    // The keys pressed and let go on the canvas, seen before it takes them.
    void keyEvent(const QKeyEvent& e);
    // Whether what the canvas says now is heard: it has the keyboard, and no
    // box is opening over it.
    bool heardNow() const;
    bool holdPending_ = false;   // the words of this step are held
    bool sayAgainIfCut_ = false;   // a key was let go in this step
    HeardInFull heard_;
    std::unique_ptr<QObject> keyWatch_;
};

} // namespace platform
