// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The yardstick for the game's window: a bare Qt main window of the same
// outer size and place, with the same four menu bar captions over a black
// client and nothing else.
//
//   baseline_window idle    paints only when the window system asks
//   baseline_window 64hz    repaints the whole window every 16 ms
//                           (a precise timer), as a busy game screen would
//
// In both, each left press (a double click's second press too) moves a
// white figure, a tenth of the client wide and three tenths high, between two
// places in the client's left third and repaints the client: the least a
// window can do to answer a press, seen through the same X server and
// pointer as the game's wing beat.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kOuter = 384;

class BlackClient final : public QWidget {
public:
    BlackClient() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        // Side by side, never one below the other: a change that is the
        // old picture moved down would look like a gravity tick. Drawn in
        // strokes 2 pixels wide, as the hero is: a solid white block is what
        // a black star looks like to the probe.
        const int w = width() / 10, h = height() * 3 / 10;
        const int left = width() / 50 + (right_ ? w + width() / 25 : 0);
        for (int x = 0; x + 2 <= w; x += 4)
            p.fillRect(QRect(left + x, height() / 2, 2, h), Qt::white);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        right_ = !right_;
        update();
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }

private:
    bool right_ = false;
};

class Window final : public QMainWindow {
public:
    Window()
    {
        setWindowTitle(QStringLiteral("baseline"));
        setCentralWidget(new BlackClient);
        menuBar()->addMenu(QStringLiteral("メニュウ"));
        menuBar()->addMenu(QStringLiteral("オプション"));
        menuBar()->addAction(QStringLiteral("初期化スタート"));
        menuBar()->addAction(QStringLiteral("ランキング"));
        setFixedSize(kOuter, kOuter);

        // Until the window manager has framed the window the frame counts as
        // nothing; then the client shrinks so that the frame is 384 x 384.
        frameWatch_.setInterval(5);
        connect(&frameWatch_, &QTimer::timeout, this, [this] {
            const QRect frame = frameGeometry();
            const QRect client = geometry();
            if (frame != client) {
                setFixedSize(kOuter - (frame.width() - client.width()),
                             kOuter - (frame.height() - client.height()));
                centre();
                frameWatch_.stop();
            } else if (++checks_ >= 200) {
                frameWatch_.stop();
            }
        });
    }

    void showCentred()
    {
        centre();
        show();
        frameWatch_.start();
    }

private:
    void centre()
    {
        const QRect s = screen()->geometry();
        move(s.left() + (s.width() - kOuter) / 2, s.top() + (s.height() - kOuter) / 2);
    }

    QTimer frameWatch_;
    int checks_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool busy = argc > 1 && std::strcmp(argv[1], "64hz") == 0;
    if (argc > 1 && !busy && std::strcmp(argv[1], "idle") != 0) {
        std::fprintf(stderr, "usage: baseline_window idle|64hz\n");
        return 2;
    }
    Window w;
    QTimer repaint;
    if (busy) {
        repaint.setTimerType(Qt::PreciseTimer);
        repaint.setInterval(16);
        QObject::connect(&repaint, &QTimer::timeout, &w, [&w] { w.update(); });
        repaint.start();
    }
    w.showCentred();
    return app.exec();
}
