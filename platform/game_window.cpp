#include "platform/game_window.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>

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

void GameWindow::fitFrame()
{
    if (outer_.isEmpty())
        return;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const bool known = isVisible() && margins != QMargins();
    if (known && margins == appliedFrame_ && frame.size() == outer_) {
        frameWatch_.stop();
        return;
    }
    const QSize clientSize(outer_.width() - margins.left() - margins.right(),
                           outer_.height() - margins.top() - margins.bottom());
    setFixedSize(clientSize);
    appliedFrame_ = margins;
    if (isVisible()) {
        const QRect screen = this->screen()->geometry();
        move(screen.left() + (screen.width() - outer_.width()) / 2,
             screen.top() + (screen.height() - outer_.height()) / 2);
    }
    if (known)
        frameWatch_.stop();
}

void GameWindow::showCentred()
{
    fitFrame();
    const QRect screen = this->screen()->geometry();
    move(screen.left() + (screen.width() - outer_.width()) / 2,
         screen.top() + (screen.height() - outer_.height()) / 2);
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
