#include "platform/game_window.h"

#include "platform/x11_props.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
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
    return {screen.left() + (screen.width() - outer_.width()) / 2,
            screen.top() + (screen.height() - outer_.height()) / 2};
}

void GameWindow::fitFrame()
{
    if (outer_.isEmpty())
        return;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                     frame.bottom() - client.bottom());
    // Known once the window manager has framed the shown window; until then
    // the frame it announced, if any, is made room for.
    const bool known = isVisible() && margins != QMargins();
    if (!known)
        margins = announcedFrame_;
    if (placed_ && margins == appliedFrame_)
        return;   // where the window is now, the player or the window manager put it
    // Where the frame's corner lay with the frame the window was fitted to.
    const QPoint corner = client.topLeft() - QPoint(appliedFrame_.left(), appliedFrame_.top());
    const bool cornerMoves = margins.left() != appliedFrame_.left() || margins.top() != appliedFrame_.top();
    const QSize clientSize(outer_.width() - margins.left() - margins.right(),
                           outer_.height() - margins.top() - margins.bottom());
    if (size() != clientSize || minimumSize() != clientSize || maximumSize() != clientSize)
        setFixedSize(clientSize);
    appliedFrame_ = margins;
    if (!known)
        return;
    // Centred once, when the frame is first known. A later change of the
    // frame (another theme) only mends the size, where the window now is.
    if (!placed_ && frame.topLeft() != centredCorner())
        move(centredCorner());
    else if (placed_ && cornerMoves)
        move(corner);
    placed_ = true;
    frameWatch_.stop();
}

void GameWindow::showCentred()
{
    readAnnouncedFrame();
    fitFrame();
    // Until the window is framed, Qt places its client where the frame
    // should go: the frame the window manager announced is made room for.
    move(centredCorner() + QPoint(announcedFrame_.left(), announcedFrame_.top()));
    show();
    frameChecks_ = 0;
    frameWatch_.start();
}

bool GameWindow::event(QEvent* e)
{
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::Move && isVisible())
        fitFrame();
    return handled;
}

void GameWindow::closeEvent(QCloseEvent* e)
{
    // Closing is never refused: the shutdown always completes.
    e->accept();
    if (onClose)
        onClose();
}

} // namespace platform
