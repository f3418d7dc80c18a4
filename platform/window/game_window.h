// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The game's one top-level window: a fixed-size frame with a title, an icon,
// a close button, the menu bar and the canvas as its client area.

#include "platform/window/canvas.h"

#include <QAbstractNativeEventFilter>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <optional>

class QMenu;

namespace platform {

class GameWindow final : public QMainWindow {
    Q_OBJECT
public:
    GameWindow();
    ~GameWindow() override;

    Canvas& canvas() { return *canvas_; }
    QMenu* addMenu(const QString& caption);
    QAction* addItem(QMenu* menu, const QString& caption, bool checkable);
    // A command placed directly on the menu bar: it acts at once.
    QAction* addBarCommand(const QString& caption);

    // The outer size, frame, title bar and menu bar included, in the window
    // system's pixels (finer than Qt's on a scaled desktop). The window
    // manager is asked for its frame before the window is shown; one that
    // does not say is answered by correcting the client once the frame is
    // known.
    void setOuterSize(int width, int height);
    QSize outerSize() const { return outer_; }
    // Shows the window centred on its screen at the outer size.
    void showCentred();

    // The window's close button (or the window manager's close).
    std::function<void()> onClose;
    // The window destroyed by another X client (xdotool windowclose, a
    // session tool): the game has nothing left to show, as when its X
    // connection ends.
    std::function<void()> onDestroyed;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void fitFrame();
    void fitMenuBar();
    void askFrame();
    void readAnnouncedFrame();
    // The frame in the window system's pixels, from Qt's rounded margins
    // where the window manager says nothing.
    QMargins frameInPixels(const QMargins& known) const;
    // Where the frame's top left corner goes for the window to be centred.
    QPoint centredCorner() const;
    // The same in the window system's pixels.
    QPoint centredPixelCorner() const;

    // Sees every X event, also the one for a window Qt keeps no more.
    class DestroyWatch final : public QAbstractNativeEventFilter {
    public:
        explicit DestroyWatch(GameWindow& window) : window_(window) {}
        bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    private:
        GameWindow& window_;
    };

    Canvas* canvas_;
    DestroyWatch destroyWatch_{*this};
    QSize outer_;
    QMargins appliedFrame_;
    bool placed_ = false;        // centred once the frame was known
    std::optional<QPoint> corner_;   // where the frame's corner was last seen, in the X server's pixels
    uint32_t extentsAtom_ = 0;   // the property the window manager answers in, once asked
    QMargins announcedFrame_;    // what it said before the window was shown, in its pixels
    QTimer frameWatch_;
    // Gives the keyboard back to the canvas once a menu command is over.
    QTimer focusBack_;
    int frameChecks_ = 0;
};

// The primary screen's height in the window system's pixels.
int screenPixelHeight();

} // namespace platform
