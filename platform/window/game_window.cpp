// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/window/game_window.h"

#include "platform/window/x11_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {

GameWindow::GameWindow()
    : canvas_(new Canvas(this))
{
    // A close button but neither minimise nor maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setCentralWidget(canvas_);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    canvas_->setPalette(pal);
    menuBar()->setNativeMenuBar(false);
    // After any command of the bar, and any box it opened, the keyboard is
    // the canvas's again: chosen with Alt and Return, the focus would stay
    // on the bar and the space bar would beat no wing. Queued: the menu
    // has closed and a box's window given the focus back by then.
    focusBack_.setSingleShot(true);
    focusBack_.setInterval(0);
    connect(&focusBack_, &QTimer::timeout, canvas_, [this] { canvas_->takeFocusBack(); });
    connect(menuBar(), &QMenuBar::triggered, &focusBack_, [this] { focusBack_.start(); });

    // The window manager frames a window some milliseconds after it is
    // shown; watch briefly for the frame, then stop (nothing ticks idle).
    frameWatch_.setInterval(10);
    connect(&frameWatch_, &QTimer::timeout, this, [this] {
        fitFrame();
        if (++frameChecks_ >= 100)
            frameWatch_.stop();
    });
    // Asked this early so that the answer is in by the time the window is
    // shown.
    askFrame();
    // A held switch key is one press however busy the machine is.
    x11::keepHeldKeysDown();
    QCoreApplication::instance()->installNativeEventFilter(&destroyWatch_);
}

GameWindow::~GameWindow()
{
    QCoreApplication::instance()->removeNativeEventFilter(&destroyWatch_);
}

bool GameWindow::DestroyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    // Only the window Qt still holds: one Qt destroyed itself has another
    // id by the time its notice comes, or none (internalWinId makes none).
    const auto gone = static_cast<const xcb_destroy_notify_event_t*>(message)->window;
    if (gone != 0 && gone == xcb_window_t(window_.internalWinId()) && window_.onDestroyed)
        window_.onDestroyed();
    return false;
}

QMenu* GameWindow::addMenu(const QString& caption)
{
    return menuBar()->addMenu(caption);
}

QAction* GameWindow::addItem(QMenu* menu, const QString& caption, bool checkable)
{
    QAction* a = menu->addAction(caption);
    a->setCheckable(checkable);
    return a;
}

QAction* GameWindow::addBarCommand(const QString& caption)
{
    return menuBar()->addAction(caption);
}

void GameWindow::setOuterSize(int width, int height)
{
    outer_ = QSize(width, height);
    fitFrame();
}

namespace {

// How long the window manager may take to announce its frame.
constexpr int kFrameAnswerMs = 100;

} // namespace

void GameWindow::askFrame()
{
    // EWMH lets a window ask the window manager, before it is mapped, how
    // wide the frame around it will be; then the window appears at its
    // final size, instead of being corrected once it is on the screen. The
    // answer is read in showCentred(): the start-up goes on meanwhile.
    xcb_connection_t* c = x11::connection();
    if (!c)
        return;
    const auto window = xcb_window_t(winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::vector<xcb_atom_t> names = x11::atoms(c, {"_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS", "_NET_SUPPORTED"});
    const xcb_atom_t request = names[0], supported = names[2];
    const std::vector<uint32_t> offered = x11::values32(c, root, supported, XCB_ATOM_ATOM);
    if (request == XCB_ATOM_NONE || std::find(offered.begin(), offered.end(), request) == offered.end())
        return;   // no window manager, or one that does not answer
    extentsAtom_ = names[1];

    // The window's size hints go out only when it is shown; the frame
    // depends on them (a window of fixed size has no resize handle), so
    // they are given now: the window is of a fixed size, whatever it is.
    const double dpr = devicePixelRatioF();
    const auto device = [dpr](int v) { return uint32_t(std::lround(std::max(1, v) * dpr)); };
    uint32_t sizeHints[18] = {};
    sizeHints[0] = 16 | 32;   // PMinSize | PMaxSize
    sizeHints[5] = sizeHints[7] = device(width());
    sizeHints[6] = sizeHints[8] = device(height());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        sizeHints);

    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = window;
    ask.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
}

void GameWindow::readAnnouncedFrame()
{
    if (extentsAtom_ == 0)
        return;
    const QDeadlineTimer deadline(kFrameAnswerMs);
    do {
        if (const std::optional<QMargins> frame = x11::frameExtents(*this)) {
            announcedFrame_ = *frame;
            return;
        }
        QThread::usleep(200);
    } while (!deadline.hasExpired());
}

QPoint GameWindow::centredCorner() const
{
    const QRect screen = this->screen()->geometry();
    const double dpr = devicePixelRatioF();
    return {screen.left() + int(std::lround((screen.width() - outer_.width() / dpr) / 2)),
            screen.top() + int(std::lround((screen.height() - outer_.height() / dpr) / 2))};
}

QPoint GameWindow::centredPixelCorner() const
{
    const QRect screen = this->screen()->geometry();
    const double dpr = devicePixelRatioF();
    const auto pixels = [dpr](int v) { return int(std::nearbyint(v * dpr)); };
    return {pixels(screen.left()) + (pixels(screen.width()) - outer_.width()) / 2,
            pixels(screen.top()) + (pixels(screen.height()) - outer_.height()) / 2};
}

QMargins GameWindow::frameInPixels(const QMargins& known) const
{
    // Qt's margins are in its coarser pixels on a scaled desktop.
    const double dpr = devicePixelRatioF();
    const auto pixels = [dpr](int v) { return int(std::lround(v * dpr)); };
    return {pixels(known.left()), pixels(known.top()), pixels(known.right()), pixels(known.bottom())};
}

void GameWindow::fitFrame()
{
    if (outer_.isEmpty())
        return;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins qtFrame(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    // Known once the window manager has framed the shown window; until then
    // the frame it announced, if any, is made room for.
    // The window manager's own word is exact where Qt's margins are rounded
    // (a scaled desktop) or late (a new frame). It counts once the window
    // is framed: it is given before that, in answer to the window's ask.
    // No frame told and an empty one (between two window managers) are alike.
    const QMargins told = isVisible() ? x11::frameExtents(*this).value_or(QMargins()) : QMargins();
    // A window manager that draws its frames in a client of its own leaves
    // Qt's margins empty: its word counts once the window is in its frame.
    const bool qtKnows = qtFrame != QMargins();
    const bool known = isVisible() && (qtKnows || (!told.isNull() && (placed_ || x11::inFrame(*this))));
    const QMargins margins = !known ? announcedFrame_ : !told.isNull() ? told : frameInPixels(qtFrame);
    if (placed_ && margins == appliedFrame_) {
        // Where the window is now, the player or the window manager put it.
        if (const std::optional<QPoint> at = x11::position(*this))
            corner_ = *at - QPoint(margins.left(), margins.top());
        return;
    }
    const QMargins before = appliedFrame_;
    const bool cornerMoves = margins.left() != before.left() || margins.top() != before.top();

    // The client in the window system's pixels, and the nearest size in Qt's.
    const QSize pixels(outer_.width() - margins.left() - margins.right(),
                       outer_.height() - margins.top() - margins.bottom());
    const double dpr = devicePixelRatioF();
    const QSize clientSize(int(std::lround(pixels.width() / dpr)), int(std::lround(pixels.height() / dpr)));
    if (size() != clientSize || minimumSize() != clientSize || maximumSize() != clientSize)
        setFixedSize(clientSize);
    appliedFrame_ = margins;
    const bool scaled = dpr != 1.0;
    if (!known) {
        // On a scaled desktop the exact size may lie between two of Qt's.
        if (isVisible() && scaled)
            x11::fixSize(*this, pixels);
        return;
    }
    // Centred once, when the frame is first known. A later change of the
    // frame (another theme) only mends the size, where the window now is.
    // On a scaled desktop, or where Qt knows no frame to move, the place too
    // is given in the window system's pixels.
    if (scaled || !qtKnows)
        x11::fixSize(*this, pixels,
                     placed_ ? std::nullopt : std::optional<QPoint>(centredPixelCorner() + QPoint(margins.left(), margins.top())));
    else if (!placed_ && frame.topLeft() != centredCorner())
        move(centredCorner());
    if (placed_ && cornerMoves) {
        // The new frame is drawn around the client where it was: the client
        // moves so that the frame's corner stays where the player left it.
        if (corner_)
            x11::fixSize(*this, pixels, *corner_ + QPoint(margins.left(), margins.top()));
    }
    // The first placement is done; a new frame is watched for its whole
    // second, as the window manager may announce it in steps.
    if (!placed_)
        frameWatch_.stop();
    placed_ = true;
}

void GameWindow::showCentred()
{
    readAnnouncedFrame();
    fitFrame();
    // Until the window is framed, Qt places its client where the frame
    // should go: the frame the window manager announced is made room for.
    const double dpr = devicePixelRatioF();
    move(centredCorner()
         + QPoint(int(std::lround(announcedFrame_.left() / dpr)), int(std::lround(announcedFrame_.top() / dpr))));
    show();
    fitFrame();
    frameChecks_ = 0;
    frameWatch_.start();
}

bool GameWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    // A new frame (the window manager's theme changed, or another window
    // manager took over) is announced in _NET_FRAME_EXTENTS or comes with a
    // new parent window, and the client need not move at all: no Move event
    // tells of it.
    if (eventType == "xcb_generic_event_t" && extentsAtom_ != 0) {
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        const auto type = ev->response_type & 0x7f;
        const auto window = xcb_window_t(winId());
        bool newFrame = false;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* changed = static_cast<const xcb_property_notify_event_t*>(message);
            newFrame = changed->atom == extentsAtom_ && changed->window == window;
        } else if (type == XCB_REPARENT_NOTIFY) {
            newFrame = static_cast<const xcb_reparent_notify_event_t*>(message)->window == window;
        }
        if (newFrame && placed_) {
            // Watched for a moment: the window manager may still be busy
            // framing the window anew.
            frameChecks_ = 0;
            frameWatch_.start();
        }
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}

bool GameWindow::event(QEvent* e)
{
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::Move && isVisible())
        fitFrame();
    return handled;
}

void GameWindow::fitMenuBar()
{
    // On a small screen at a large scale the four entries would not fit the
    // window's width, and Qt would fold the last ones behind a "»": the
    // bar's text is set smaller instead, so that every entry shows.
    QMenuBar* bar = menuBar();
    const QList<QAction*> entries = bar->actions();
    if (entries.isEmpty())
        return;
    const auto fits = [&] {
        // Each entry is its caption and the same room around it, as the
        // first entry (which always shows) has.
        const QFontMetrics fm(bar->font());
        const int room = bar->actionGeometry(entries.first()).width() - fm.horizontalAdvance(entries.first()->text());
        const int spacing = bar->style()->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, bar);
        const int margins = 2 * (bar->style()->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, bar)
                                 + bar->style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, bar));
        // With some room to spare: Qt folds entries a little before the
        // sum of their widths reaches the bar's.
        int needed = margins + spacing * int(entries.size() - 1) + 2 * room;
        for (const QAction* a : entries)
            needed += fm.horizontalAdvance(a->text()) + room;
        return needed <= bar->width();
    };
    QFont font = QApplication::font(bar);
    bar->setFont(font);
    // No smaller than about nine of the screen's own pixels a character.
    const double smallest = 7.0 / devicePixelRatioF();
    while (!fits() && font.pointSizeF() - 0.5 >= smallest) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        bar->setFont(font);
    }
}

void GameWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    fitMenuBar();
}

void GameWindow::closeEvent(QCloseEvent* e)
{
    // Closing is never refused: the shutdown always completes.
    e->accept();
    if (onClose)
        onClose();
}

int screenPixelHeight()
{
    // A scaled desktop's screen is a whole number of the X server's pixels;
    // Qt gives it in its own, rounded. Ties go to the even count, as screens
    // have.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return int(std::nearbyint(screen->geometry().height() * screen->devicePixelRatio()));
}

} // namespace platform
