// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/window/dialogs.h"

#include "platform/window/x11_window.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <type_traits>
#include <utility>

namespace platform {

namespace {

// Qt draws a CR LF pair like a single line break; a lone CR would not break.
QString lines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Room beside the title in a title bar: the icon and up to three buttons
// with their margins, as the common window managers and Qt's own Wayland
// decoration draw them. No window manager tells how wide they are (its
// frame's extents give the borders only), so this stays a measure of theirs.
constexpr int kTitleBarExtras = 168;

// The frame the window manager says it drew, in Qt's pixels.
QMargins reportedFrame(const QWidget& w)
{
    const QMargins pixels = x11::frameExtents(w).value_or(QMargins());
    const double dpr = w.devicePixelRatioF();
    const auto logical = [dpr](int px) { return int(std::lround(px / dpr)); };
    return {logical(pixels.left()), logical(pixels.top()), logical(pixels.right()), logical(pixels.bottom())};
}

// The frame the window manager drew around a shown window. Qt does not
// learn every window manager's frame; the window manager's own word is
// asked then.
QMargins frameOf(const QWidget* w)
{
    if (!w || !w->isVisible())
        return {};
    const QRect frame = w->frameGeometry(), client = w->geometry();
    const QMargins known(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
    return known != QMargins() ? known : reportedFrame(*w);
}

// Where a box's frame goes for the box to lie centred over the game window
// once it is shown; before that (an error at start-up), centred on the
// screen. Kept on the screen when the window lies at its edge.
QPoint centredBoxCorner(QSize box, const QMargins& frame, const QWidget* owner)
{
    const QSize outer(box.width() + frame.left() + frame.right(), box.height() + frame.top() + frame.bottom());
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect over = owner && owner->isVisible() ? owner->geometry().marginsAdded(frameOf(owner))
                       : screen                  ? screen->geometry()
                                                 : QRect();
    QPoint corner = over.topLeft() + QPoint(over.width() / 2, over.height() / 2)
                    - QPoint(outer.width() / 2, outer.height() / 2);
    if (screen) {
        const QRect room = screen->availableGeometry();
        corner.setX(std::clamp(corner.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
        corner.setY(std::clamp(corner.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    }
    return corner;
}

// Moves a box so that its frame's corner lies at `corner`, by its client's
// corner: Qt's move() takes the frame's corner as far as Qt knows the frame,
// which is not always as far as the window manager drew it.
void moveFrameTo(QWidget& box, QPoint corner, const QMargins& frame)
{
    const QPoint client = corner + QPoint(frame.left(), frame.top());
    box.move(client - (box.geometry().topLeft() - box.pos()));
}

// Whether an X event is the window manager's word on the frame of `w`.
bool announcesFrame(const xcb_generic_event_t& ev, const QWidget& w)
{
    if ((ev.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    static const xcb_atom_t extents = x11::atoms(x11::connection(), {"_NET_FRAME_EXTENTS"})[0];
    const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
    return changed.window == xcb_window_t(w.winId()) && changed.atom == extents;
}

// The box's own width for its title: the title, in a bold face a size up as
// title bars have it, beside the title bar's icon and buttons.
int widthForTitle(const QWidget& box)
{
    QFont font = box.font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.25);
    else
        font.setPixelSize(font.pixelSize() * 5 / 4);
    return QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
}

// Both kinds of box: wide enough for their titles, and placed centred when
// they are first shown, once their size is known and before the window
// system maps them; placed again by their own frame once the window manager
// has drawn it.
template <class Box>
class PlacedBox final : public Box {
public:
    template <class... Args>
    explicit PlacedBox(QWidget* owner, Args&&... args) : Box(std::forward<Args>(args)...), owner_(owner)
    {
    }

    // Once the title is set.
    void widen()
    {
        const int width = widthForTitle(*this);
        if constexpr (std::is_same_v<Box, QMessageBox>) {
            // A message box sizes itself to its layout's minimum when shown.
            if (auto* grid = qobject_cast<QGridLayout*>(this->layout()))
                grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
                              0, 1, grid->columnCount());
        } else {
            this->setMinimumWidth(width);
        }
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        Box::showEvent(e);
        // Until the box is framed, the game window's frame is the best guess
        // of its own.
        laidOut_ = this->size();
        place(frameOf(owner_));
    }

    // The window manager tells the frame it drew once it has framed the
    // box: the box is placed by that frame.
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override
    {
        if (eventType == "xcb_generic_event_t" && announcesFrame(*static_cast<xcb_generic_event_t*>(message), *this)
            && reportedFrame(*this) != QMargins())
            place(reportedFrame(*this));
        return Box::nativeEvent(eventType, message, result);
    }

private:
    void place(const QMargins& frame) { moveFrameTo(*this, centredBoxCorner(laidOut_, frame, owner_), frame); }

    QPointer<QWidget> owner_;
    // The size the box was laid out at. While the window manager frames
    // the box, Qt may for a moment report the size the window was created
    // at.
    QSize laidOut_;
};

// The keys the X server has down now, by their key codes (Qt's native scan
// codes); none on another window system.
std::vector<quint32> keysDownOnTheServer()
{
    std::vector<quint32> down;
    xcb_connection_t* c = x11::connection();
    if (!c)
        return down;
    xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!keymap)
        return down;
    for (quint32 code = 0; code < 256; ++code)
        if (keymap->keys[code / 8] >> (code % 8) & 1)
            down.push_back(code);
    std::free(keymap);
    return down;
}

// What a field takes of the keys: none that were down as its box opened,
// until they are let go (the space bar or Return held on from the flight
// would type a blank or close the box), and no repeat of a key whose press
// it did not see.
class KeysFromNowOn final : public QObject {
public:
    KeysFromNowOn(QObject* parent, const std::vector<quint32>& heldAtOpening)
        : QObject(parent), held_(heldAtOpening.begin(), heldAtOpening.end())
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, e);
        const auto* key = static_cast<const QKeyEvent*>(e);
        const bool press = e->type() == QEvent::KeyPress;
        const quint32 code = key->nativeScanCode();
        if (code != 0 && held_.count(code) != 0) {
            if (!press && !key->isAutoRepeat())
                held_.erase(code);
            return true;
        }
        if (press) {
            if (key->isAutoRepeat() && pressedHere_.count(key->key()) == 0)
                return true;
            pressedHere_.insert(key->key());
        } else if (!key->isAutoRepeat()) {
            pressedHere_.erase(key->key());
        }
        return false;
    }

private:
    std::set<quint32> held_;
    std::set<int> pressedHere_;
};

// The box's title as a screen reader reads it.
void nameBox(QWidget& box, const SpokenBox& spoken)
{
    if (!spoken.title.isEmpty())
        box.setAccessibleName(spoken.title);
}

// A message box's words as a screen reader reads them.
void speakText(QMessageBox& box, const SpokenBox& spoken)
{
    nameBox(box, spoken);
    if (!spoken.text.isEmpty()) {
        // Orca reads a message box's text as it opens only when the box has
        // a description beside its label: it then reads the two.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setAccessibleName(spoken.text);
        box.setAccessibleDescription(spoken.note.isEmpty() ? spoken.text : spoken.note);
    }
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title,
             const SpokenBox& spoken = {})
{
    PlacedBox<QMessageBox> box(parent, icon, title, lines(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    speakText(box, spoken);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok); ok && !spoken.ok.isEmpty())
        ok->setAccessibleName(spoken.ok);
    box.widen();
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

void QtDialogs::message(const QString& text, const QString& title, const SpokenBox& spoken)
{
    showBox(parent_, QMessageBox::NoIcon, text, title, spoken);
}

void QtDialogs::error(const QString& text, const QString& title, const SpokenBox& spoken)
{
    showBox(parent_, QMessageBox::Critical, text, title, spoken);
}

QString QtDialogs::input(const QString& prompt, const QString& title, const SpokenBox& spoken)
{
    PlacedBox<QInputDialog> box(parent_, parent_);
    box.setWindowTitle(title);
    nameBox(box, spoken);
    // Read with the box's title as it opens.
    box.setAccessibleDescription(spoken.note);
    box.widen();
    box.setLabelText(lines(prompt));
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(QString());
    if (auto* field = box.findChild<QLineEdit*>()) {
        field->installEventFilter(new KeysFromNowOn(field, keysHeldNow ? keysHeldNow() : keysDownOnTheServer()));
        // The field is called by the prompt: said in the spoken form.
        if (!spoken.text.isEmpty())
            field->setAccessibleName(spoken.text);
    }
    if (!spoken.text.isEmpty())
        if (auto* label = box.findChild<QLabel*>())
            label->setAccessibleName(spoken.text);
    // The input box makes its buttons when it is first laid out.
    static_cast<void>(box.sizeHint());
    if (auto* buttons = box.findChild<QDialogButtonBox*>(); buttons && !spoken.ok.isEmpty())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setAccessibleName(spoken.ok);
    box.setWindowModality(Qt::ApplicationModal);
    if (box.exec() != QDialog::Accepted)
        return {};
    return box.textValue();
}

bool QtDialogs::askAgain(const QString& text, const QString& title, const QString& again, const QString& giveUp,
                         const SpokenBox& spoken)
{
    PlacedBox<QMessageBox> box(parent_, QMessageBox::Warning, title, lines(text), QMessageBox::NoButton, parent_);
    box.setTextFormat(Qt::PlainText);
    speakText(box, spoken);
    QPushButton* againButton = box.addButton(again, QMessageBox::AcceptRole);
    QPushButton* giveUpButton = box.addButton(giveUp, QMessageBox::DestructiveRole);
    if (!spoken.again.isEmpty())
        againButton->setAccessibleName(spoken.again);
    if (!spoken.giveUp.isEmpty())
        giveUpButton->setAccessibleName(spoken.giveUp);
    box.setDefaultButton(againButton);
    box.setEscapeButton(againButton);
    box.widen();
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Rejected from outside, the box has no button clicked.
    return box.clickedButton() == againButton;
}

void QtDialogs::closeAll()
{
    // Every box of ours is a QDialog run by exec(). The name prompt is
    // accepted, so that it gives back what is typed; the others end the
    // same by OK or by being rejected, but for the question, which takes
    // a rejection for its second answer.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(w);
        if (!d || !d->isVisible())
            continue;
        if (qobject_cast<QInputDialog*>(d))
            d->accept();
        else
            d->reject();
    }
}

} // namespace platform
