// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/accessibility/accessibility.h"

#include "platform/accessibility/menu_accessibility.h"

#include "platform/window/canvas.h"
#include "platform/window/controls.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

namespace platform {

namespace {

QString joined(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QLatin1Char('\n') + second;
}

bool isExposed(const Control& c)
{
    if (!c.visible())
        return false;
    switch (c.kind()) {
    case Control::Kind::Label: return true;
    case Control::Kind::Image: return !static_cast<const Image&>(c).picture().isNull();
    case Control::Kind::Shape: return false;
    }
    return false;
}

// One control as a screen reader sees it: the label a static text, a
// picture a graphic. It has no QObject; the canvas's object is its parent.
class ControlInterface final : public QAccessibleInterface,
                               public QAccessibleTextInterface,
                               public QAccessibleImageInterface {
public:
    ControlInterface(Canvas& canvas, Control& control) : canvas_(&canvas), control_(&control) {}

    // The control is gone: Qt may still hold the object for a moment.
    void detach() { control_ = nullptr; }

    bool isValid() const override { return control_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return canvas_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(canvas_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!control_ || t != QAccessible::Name)
            return {};
        return spokenText(*control_);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!control_)
            return {};
        const QRect r = canvas_->controlRect(*control_);
        return QRect(canvas_->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override
    {
        if (control_ && control_->kind() == Control::Kind::Label)
            return QAccessible::StaticText;
        return QAccessible::Graphic;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!control_ || !control_->visible() || !canvas_->isVisible())
            s.invisible = true;
        if (control_ && control_->kind() == Control::Kind::Label) {
            s.readOnly = true;
            s.multiLine = true;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        const bool label = control_ && control_->kind() == Control::Kind::Label;
        if (t == QAccessible::TextInterface && label)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::ImageInterface && control_ && !label)
            return static_cast<QAccessibleImageInterface*>(this);
        return nullptr;
    }

    // The label's words as a text: read only, nothing selected.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString words = text(QAccessible::Name);
        if (start < 0 || end < 0 || end > words.size())
            end = int(words.size());
        start = qBound(0, start, end);
        return words.mid(start, end - start);
    }
    int characterCount() const override { return int(text(QAccessible::Name).size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

    QString imageDescription() const override { return text(QAccessible::Name); }
    QSize imageSize() const override { return rect().size(); }
    QPoint imagePosition() const override { return rect().topLeft(); }

private:
    Canvas* canvas_;
    Control* control_;
};

// What the canvas last said, shown anew each time it says something: a
// screen reader speaks a notification that shows itself wherever the
// focus is, where a label's changes are spoken only when it has the focus.
class NoticeInterface final : public QAccessibleInterface {
public:
    explicit NoticeInterface(Canvas& canvas) : canvas_(&canvas) {}

    void detach() { canvas_ = nullptr; }
    void say(const QString& words) { words_ = words; }

    bool isValid() const override { return canvas_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return canvas_ ? canvas_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return canvas_ ? QAccessible::queryAccessibleInterface(canvas_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? words_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    // Nowhere on the screen of its own: it lies over the canvas.
    QRect rect() const override
    {
        return canvas_ ? QRect(canvas_->mapToGlobal(QPoint(0, 0)), canvas_->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        if (!canvas_ || !canvas_->isVisible() || words_.isEmpty())
            s.invisible = true;
        return s;
    }

private:
    Canvas* canvas_;
    QString words_;
};

// The canvas itself: the client area, whose children are its controls
// rather than widgets, and the notice after them. It is called by what it
// shows, for the screen reader's "where am I".
// The reader of a canvas that Qt asks about: made by the maker that
// installCanvasAccessibility() set, before Qt could ask.
ControlAccessibility& readerOf(const Canvas& canvas)
{
    return static_cast<ControlAccessibility&>(*canvas.reader());
}

class CanvasInterface final : public QAccessibleWidget {
public:
    explicit CanvasInterface(Canvas* canvas) : QAccessibleWidget(canvas, QAccessible::Client) {}

    Canvas* canvas() const { return static_cast<Canvas*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return describeView(viewOf(*canvas()));
        return QAccessibleWidget::text(t);
    }

    std::vector<QAccessibleInterface*> children() const
    {
        std::vector<QAccessibleInterface*> out;
        for (Control* c : exposedControls(*canvas()))
            out.push_back(readerOf(*canvas()).interfaceOf(*c));
        if (QAccessibleInterface* n = readerOf(*canvas()).notice())
            out.push_back(n);
        return out;
    }

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QAccessibleInterface*> all = children();
        if (index < 0 || index >= int(all.size()))
            return nullptr;
        return all[size_t(index)];
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QAccessibleInterface*> all = children();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == child)
                return int(i);
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = canvas()->mapFromGlobal(QPoint(x, y));
        if (!canvas()->rect().contains(local))
            return nullptr;
        Control* c = canvas()->controlAtPixel(local);
        return c && isExposed(*c) ? readerOf(*canvas()).interfaceOf(*c) : nullptr;
    }
};

QAccessibleInterface* canvasFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("platform::Canvas") && object && object->isWidgetType())
        return new CanvasInterface(static_cast<Canvas*>(object));
    return nullptr;
}

void send(QAccessibleInterface* iface, QAccessible::Event type)
{
    QAccessibleEvent event(iface, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void installCanvasAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(canvasFactory);
        setCanvasReaderMaker([](Canvas& canvas) { return std::make_unique<ControlAccessibility>(canvas); });
        return true;
    }();
    (void)installed;
}

void installAccessibility()
{
    installCanvasAccessibility();
    installMenuAccessibility();
}

QString spokenText(const Control& c)
{
    if (!c.visible())
        return {};
    switch (c.kind()) {
    case Control::Kind::Label: {
        const auto& label = static_cast<const Label&>(c);
        QString words = label.spoken().isEmpty() ? label.text() : label.spoken();
        words.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return words;
    }
    case Control::Kind::Image:
        if (!c.accessibleName().isEmpty())
            return c.accessibleName();
        return static_cast<const Image&>(c).picture().description();
    case Control::Kind::Shape: return {};
    }
    return {};
}

std::vector<Control*> exposedControls(const Canvas& canvas)
{
    std::vector<Control*> shown;
    const std::vector<Control*>& stack = canvas.stacking();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (isExposed(**it))
            shown.push_back(*it);
    return shown;
}

CanvasView viewOf(const Canvas& canvas)
{
    CanvasView view;
    for (Control* c : exposedControls(canvas)) {
        if (c->kind() == Control::Kind::Label && view.words.isEmpty()) {
            view.words = spokenText(*c);
            view.wordsUnseen = static_cast<const Label&>(*c).text().isEmpty();
        }
        const QRectF b = c->box();
        const bool fills = b.left() <= 0 && b.top() <= 0 && b.right() >= 100 && b.bottom() >= 100;
        if (c->kind() == Control::Kind::Image && fills && view.page.isEmpty())
            view.page = spokenText(*c);
    }
    // The story's texts begin with a line break: nothing to say.
    while (view.words.startsWith(QLatin1Char('\n')))
        view.words.remove(0, 1);
    return view;
}

QString describeView(const CanvasView& now)
{
    return now.wordsUnseen ? joined(now.page, now.words) : joined(now.words, now.page);
}

void HeardInFull::said(const QString& words, bool inFull)
{
    words_ = inFull ? words : QString();
    cut_ = false;
}

void HeardInFull::keyPressed()
{
    cut_ = !words_.isEmpty();
}

QString HeardInFull::keyReleased()
{
    return std::exchange(cut_, false) ? words_ : QString();
}

namespace {

// Hands the key events of one widget to a function before the widget
// takes them.
class KeyWatch final : public QObject {
public:
    KeyWatch(QWidget& watched, std::function<void(const QKeyEvent&)> onKey) : onKey_(std::move(onKey))
    {
        watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            onKey_(*static_cast<const QKeyEvent*>(e));
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void(const QKeyEvent&)> onKey_;
};

} // namespace

ControlAccessibility::ControlAccessibility(Canvas& canvas)
    : canvas_(canvas), keyWatch_(std::make_unique<KeyWatch>(canvas, [this](const QKeyEvent& e) { keyEvent(e); }))
{
}

void ControlAccessibility::keyEvent(const QKeyEvent& e)
{
    if (e.type() == QEvent::KeyPress) {
        heard_.keyPressed();
        return;
    }
    // Alt and the other modifiers let go lead to the menus, and a screen
    // reader reads those.
    const bool modifier = e.key() == Qt::Key_Alt || e.key() == Qt::Key_AltGr || e.key() == Qt::Key_Control
                          || e.key() == Qt::Key_Shift || e.key() == Qt::Key_Meta || e.key() == Qt::Key_Super_L
                          || e.key() == Qt::Key_Super_R;
    if (e.isAutoRepeat() || modifier)
        return;
    // Once the canvas has taken the release: a page it turns says its own
    // words instead.
    sayAgainIfCut_ = true;
    sayAfterThisStep();
}

void ControlAccessibility::holdWords()
{
    holdPending_ = true;
}

bool ControlAccessibility::heardNow() const
{
    return canvas_.hasFocus() && canvas_.isActiveWindow() && !QApplication::activeModalWidget();
}

ControlAccessibility::~ControlAccessibility()
{
    if (notice_ != 0) {
        if (auto* n = static_cast<NoticeInterface*>(QAccessible::accessibleInterface(notice_)))
            n->detach();
        QAccessible::deleteAccessibleInterface(notice_);
    }
    for (auto& [control, told] : told_) {
        if (auto* iface = static_cast<ControlInterface*>(QAccessible::accessibleInterface(told.id)))
            iface->detach();
        QAccessible::deleteAccessibleInterface(told.id);
    }
}

ControlAccessibility::Told& ControlAccessibility::entry(Control& c, bool asked)
{
    auto it = told_.find(&c);
    if (it != told_.end())
        return it->second;
    Told told;
    told.id = QAccessible::registerAccessibleInterface(new ControlInterface(canvas_, c));
    // Asked for by a screen reader, it reads the control as it is now; made
    // for a change, the change is told in full.
    if (asked) {
        told.exposed = isExposed(c);
        told.words = spokenText(c);
    }
    return told_.emplace(&c, told).first->second;
}

QAccessibleInterface* ControlAccessibility::interfaceOf(Control& c)
{
    return QAccessible::accessibleInterface(entry(c, true).id);
}

void ControlAccessibility::changed(Control& c)
{
    if (c.kind() == Control::Kind::Shape)
        return;
    Told& told = entry(c, false);
    const bool exposed = isExposed(c);
    const QString words = spokenText(c);
    QAccessibleInterface* iface = QAccessible::accessibleInterface(told.id);
    if (exposed && !told.exposed) {
        send(iface, QAccessible::ObjectCreated);
        send(iface, QAccessible::ObjectShow);
    }
    if (words != told.words) {
        // A label is called by its words: both its name and its text change.
        send(iface, QAccessible::NameChanged);
        if (c.kind() == Control::Kind::Label) {
            QAccessibleTextUpdateEvent update(iface, 0, told.words, words);
            QAccessible::updateAccessibility(&update);
        }
    }
    if (!exposed && told.exposed) {
        send(iface, QAccessible::ObjectHide);
        send(iface, QAccessible::ObjectDestroyed);
    }
    told.exposed = exposed;
    told.words = words;
}

QAccessibleInterface* ControlAccessibility::notice() const
{
    return notice_ != 0 ? QAccessible::accessibleInterface(notice_) : nullptr;
}

void ControlAccessibility::announce(const QString& words)
{
    pending_ = words;
    sayAfterThisStep();
}

void ControlAccessibility::sayAfterThisStep()
{
    if (sayingQueued_)
        return;
    sayingQueued_ = true;
    // Once the step that made the announcement is over: the canvas then
    // shows all it has to (a page's picture and its words), and is called so.
    QTimer::singleShot(0, &canvas_, [this] {
        sayingQueued_ = false;
        sayPending();
    });
}

void ControlAccessibility::sayPending()
{
    const QString words = pending_;
    pending_.clear();
    const bool inFull = std::exchange(holdPending_, false);
    if (std::exchange(sayAgainIfCut_, false) && words.isEmpty()) {
        // A key let go on a page whose words a press cut off.
        const QString again = heard_.keyReleased();
        if (!again.isEmpty() && QAccessible::isActive() && heardNow())
            say(again, true);
        return;
    }
    // The canvas is called by what it shows. A screen reader that keeps the
    // names it has read takes them anew from the object that has the focus
    // as it is told of the focus; told of it again, it reads nothing, while
    // a rename of the focus would be spoken beside the game's own words.
    // Told with each announcement only: the counting distance would flood
    // the reader with focus news ahead of the words it has to say.
    if (!words.isEmpty())
        refreshFocus();
    // Away from the canvas (before the window is first active, a box open,
    // the keyboard on the menu bar) nothing is said then: the screen reader
    // reads the canvas, called by what it shows, as it first takes the
    // focus; what turned while a box was open is said as the focus comes
    // back.
    if (words.isEmpty() || !QAccessible::isActive())
        return;
    if (!canvas_.hasFocus() || !canvas_.isActiveWindow()) {
        if (focusedOnce_)
            owed_ = words;
        heard_.said({}, false);
        return;
    }
    owed_.clear();
    say(words, inFull);
}

void ControlAccessibility::refreshFocus()
{
    if (!QAccessible::isActive() || !canvas_.hasFocus() || !canvas_.isActiveWindow())
        return;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&canvas_))
        send(iface, QAccessible::Focus);
}

void ControlAccessibility::focusCameBack()
{
    if (!focusedOnce_) {
        // The screen reader reads the canvas as it takes the focus: what
        // the step before said is heard that way.
        focusedOnce_ = true;
        pending_.clear();
        return;
    }
    if (owed_.isEmpty() || !QAccessible::isActive())
        return;
    // Said after the window's own news (its title, as it is active again).
    // Orca reads the canvas with it at times, at times not: said here, it
    // is heard at least once.
    QTimer::singleShot(0, &canvas_, [this] {
        if (owed_.isEmpty() || !canvas_.hasFocus())
            return;
        const QString words = owed_;
        owed_.clear();
        say(words);
    });
}

void ControlAccessibility::say(const QString& words, bool inFull)
{
    heard_.said(words, inFull);
    if (notice_ == 0)
        notice_ = QAccessible::registerAccessibleInterface(new NoticeInterface(canvas_));
    auto* n = static_cast<NoticeInterface*>(QAccessible::accessibleInterface(notice_));
    // Hidden and shown again with the new words: a screen reader speaks a
    // notification as it shows.
    if (!n->text(QAccessible::Name).isEmpty())
        send(n, QAccessible::ObjectHide);
    else
        send(n, QAccessible::ObjectCreated);
    n->say(words);
    // Hidden, it is renamed without a word: a screen reader that keeps the
    // names it has read then speaks the new words, not the last ones.
    send(n, QAccessible::NameChanged);
    send(n, QAccessible::ObjectShow);
}

void ControlAccessibility::forget(Control& c)
{
    auto it = told_.find(&c);
    if (it == told_.end())
        return;
    const QAccessible::Id id = it->second.id;
    if (it->second.exposed && QAccessible::isActive())
        send(QAccessible::accessibleInterface(id), QAccessible::ObjectDestroyed);
    told_.erase(it);
    if (auto* iface = static_cast<ControlInterface*>(QAccessible::accessibleInterface(id)))
        iface->detach();
    QAccessible::deleteAccessibleInterface(id);
}

} // namespace platform
