# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
"""The window on the desktops players use.

move (on openbox, xfwm4 or mutter, --wm): the frame, the client plus the
frame the window manager drew, is square at half the screen's height and
centred; the player moves it with the window manager and by dragging its
title bar, it stays where it was put, and clicks still turn the pages.

theme (openbox): with the window moved, openbox's theme changes twice:
each new frame is mended to keep the window square at half the screen's
height, its corner where the player left it.

boxes (any X window manager): the error box at start-up opens centred on
the screen; with the window moved, the how-to-play, version and ranking
boxes and the error box open centred over it.

xwayland (--wm mutter-wayland or weston): a Wayland session whose X server
is at hand; started with nothing forced, the game's window appears on the X
server, square and centred.

native-wayland (--wm mutter-wayland or weston): the same session without an
X server for the game: it runs on Wayland itself, and the frame it gives the
compositor is square at half the screen's height.

dead-x-wayland (--wm weston): the same, with DISPLAY naming an X server
that is not there: the game goes to Wayland, not to Qt's abort."""

import os
import re
import signal
import subprocess

import harness as h

SIDE = h.SCREEN_H // 2
# Window managers that draw the screen from the windows' own pictures.
COMPOSITING = ("mutter",)
CENTRED = ((h.SCREEN_W - SIDE) // 2, (h.SCREEN_H - SIDE) // 2, SIDE, SIDE)


def centred():
    """The frame the window must have on this screen: square at half its
    height (rounded down), centred (to the pixel below the middle)."""
    side = h.SCREEN_H // 2
    return (h.SCREEN_W - side) // 2, (h.SCREEN_H - side) // 2, side, side


def wait_outer(game, expected, what, timeout=10):
    seen = []

    def probe():
        seen.append(game.outer())
        return seen[-1] == expected and seen[-1]
    try:
        return h.wait_until(probe, timeout, what)
    except h.Failure:
        raise h.Failure(f"{what}: the frame is at {seen[-1]}, not {expected}")


def stays(game, expected, seconds=1.5):
    """The frame keeps to `expected` while it is watched for `seconds`."""
    h.holds(lambda: game.outer() == expected, seconds, f"the window staying at {expected}")


def wm_move(run, game, x, y, before):
    """Asks the window manager to move the window; returns the frame once it
    has left `before` and settled, square as it was."""
    run.display.move(game.wid, x, y)
    seen = []

    def moved_square():
        seen.append(game.outer())
        now = seen[-1]
        return now and now[:2] != before[:2] and now[2:] == (SIDE, SIDE) and now
    # The game mends its frame after a move: judged once it is square again.
    try:
        return h.wait_settled(moved_square, 10, "the window's move")
    except h.Failure:
        raise h.Failure(f"the frame moved from {before} is {seen[-1]}, not square {SIDE} elsewhere")


def clicks_play(run, game, picture_before, picture_after):
    """A click on the canvas where the window is now turns the page."""
    cx, cy, cw, ch = game.client()
    _, old_y, old_w, old_h = game.canvas
    menu = ch - old_h
    game.canvas = (cx, cy + menu, cw, old_h)
    # The screen shows the window at its new place, and it is the active
    # window, as one the player has just moved is: what is judged is the
    # game's answer to the click, not a window manager's first click on an
    # inactive window.
    composited = run.wm in COMPOSITING
    h.expect_picture(run, game, picture_before, drawn=composited, label=f"{picture_before[:-4]}-moved")
    run.display.activate(game.wid)
    game.click_canvas(0.5, 0.5)
    # Judged on what the game drew. mutter, compositing, now and then stops
    # showing a Qt window's new pictures on a loaded machine, a bare Qt
    # window's too, whether it was moved or not; the window still holds them.
    h.expect_picture(run, game, picture_after, drawn=True, label=f"{picture_after[:-4]}-drawn")
    if composited:
        try:
            h.expect_picture(run, game, picture_after, timeout=3)
        except h.Failure as e:
            h.log(f"{run.wm} does not show the game's new picture: {e}")
    else:
        h.expect_picture(run, game, picture_after)


def case_move(run):
    game = run.start(run.copy_stage("move"))
    frame = wait_outer(game, CENTRED, "the frame centred at half the screen's height")
    h.log(f"{run.wm}: frame {frame}, extents {game.extents()}, client {game.client()}")
    game.find_canvas()
    run.save(run.display.screenshot(), f"{run.wm}-centred")

    # The window manager moves it, as a pager or a script asks it to.
    moved = wm_move(run, game, 60, 80, CENTRED)
    h.log(f"moved by the window manager to {moved}")
    clicks_play(run, game, "stt.bmp", "open0.bmp")
    # The game has had the move's events before the click: it leaves the
    # window where it was put.
    stays(game, moved)

    # The player drags its title bar.
    x, y, w, _ = moved
    top = game.extents()[2]
    grab = (x + w // 3, y + top // 2)
    dx, dy = 300, 150
    steps = ["mousemove", "--sync", str(grab[0]), str(grab[1]), "mousedown", "1"]
    for i in range(1, 11):
        steps += ["sleep", "0.03", "mousemove", "--sync", str(grab[0] + dx * i // 10),
                  str(grab[1] + dy * i // 10)]
    steps += ["sleep", "0.1", "mouseup", "1"]
    run.display.run("xdotool", *steps)
    seen = []

    def followed():
        seen.append(game.outer())
        now = seen[-1]
        return now and abs(now[0] - x - dx) <= 2 and abs(now[1] - y - dy) <= 2 and now
    try:
        h.wait_until(followed, 10, "the window to follow the drag")
    except h.Failure:
        raise h.Failure(f"a drag by {dx}, {dy} from {moved} left the window at {seen[-1]}")
    dragged = h.wait_settled(game.outer, 10, "the dragged window")
    h.log(f"dragged to {dragged}")
    h.check(abs(dragged[0] - x - dx) <= 2 and abs(dragged[1] - y - dy) <= 2,
            f"a drag by {dx}, {dy} from {moved} left the window at {dragged}")
    h.check(dragged[2:] == (SIDE, SIDE), f"the dragged frame is {dragged[2:]}")
    run.save(run.display.screenshot(), f"{run.wm}-dragged")
    clicks_play(run, game, "open0.bmp", "open1.bmp")
    stays(game, dragged)

    game.close()
    h.check(game.wait_exit() == 0, "the close after the moves did not end the game cleanly")


def case_theme(run):
    h.check(run.wm == "openbox", "this case changes openbox's theme")
    display = run.display
    # An openbox that reads its settings from a file of ours, so that its
    # theme can be changed while the game runs.
    rc = os.path.join(run.work, "rc.xml")
    with open("/etc/xdg/openbox/rc.xml") as f:
        config = f.read()
    h.check("<name>Clearlooks</name>" in config, "openbox's rc.xml names no Clearlooks theme")
    with open(rc, "w") as f:
        f.write(config)
    before = display.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
    h.spawn(["openbox", "--replace", "--sm-disable", "--config-file", rc], env=display.env,
            stdout=subprocess.DEVNULL, stderr=os.path.join(run.work, "openbox-rc.log"))
    h.wait_until(lambda: "window id" in (now := display.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                            check=False)) and now != before,
                 10, "openbox with our settings")

    game = run.start(run.copy_stage("theme"))
    wait_outer(game, CENTRED, "the frame centred")
    moved = wm_move(run, game, 100, 80, CENTRED)
    extents = game.extents()
    for theme in ("Artwiz-boxed", "Bear2"):
        with open(rc, "w") as f:
            f.write(config.replace("<name>Clearlooks</name>", f"<name>{theme}</name>", 1))
        display.run("openbox", "--reconfigure")
        extents = h.wait_until(lambda: game.extents() not in (None, extents, (0, 0, 0, 0)) and game.extents(),
                               10, f"the {theme} frame")
        frame = wait_outer(game, moved, f"the {theme} frame mended in place")
        h.log(f"{theme}: frame {frame}, extents {extents}, client {game.client()}")
        run.save(display.screenshot(), f"theme-{theme}")
    game.close()
    h.check(game.wait_exit() == 0, "the close after the new themes did not end the game cleanly")


def case_xwayland(run):
    display = run.display
    h.check(display.wayland, "this case needs a Wayland session (--wm mutter-wayland or weston)")
    game = run.start(run.copy_stage("xwayland"))   # DISPLAY, WAYLAND_DISPLAY and the session type set
    if run.wm == "weston":
        # weston's X window manager announces no frame and draws its own with
        # a shadow: only that the window is on the X server is judged here.
        h.log(f"weston: client {game.client()}, extents {game.extents()}")
        game.send(signal.SIGTERM)
    else:
        frame = wait_outer(game, CENTRED, "the frame on Xwayland centred at half the screen's height")
        h.log(f"{run.wm}: frame {frame}, extents {game.extents()}, client {game.client()}")
        game.close()
    h.check(game.wait_exit() == 0, "the game on Xwayland did not end cleanly")


MENU, RANKING = 0, 3   # captions on the menu bar


def middle(rect):
    x, y, w, hgt = rect
    return x + w / 2, y + hgt / 2


def expect_box_centred(run, game, over, what):
    """Waits for one box over the game, checks that its frame lies centred
    over `over` (x, y, w, h), and confirms it with Return."""
    box = h.wait_until(lambda: game.other_windows() if game.wid else run.display.windows(),
                       10, f"the {what} box")[0]
    (ox, oy) = middle(over)
    seen = []

    def centred_frame():
        seen.append(run.display.outer(box))
        if seen[-1] is None:
            return None
        bx, by = middle(seen[-1])
        return abs(bx - ox) <= 1 and abs(by - oy) <= 1 and seen[-1]
    # The window manager frames a box after it is shown, and the game places
    # it again by that frame once it is told of it: judged once it has.
    try:
        frame = h.wait_until(centred_frame, 10, f"the {what} box centred")
    except h.Failure:
        raise h.Failure(f"the {what} box {seen[-1]} is not centred over {over}")
    h.holds(centred_frame, 0.5, f"the {what} box staying centred over {over}")
    h.log(f"{what} box {frame}, middle {middle(frame)}; over {over}, middle {ox}, {oy}")
    run.save(run.display.screenshot(), f"{what}-box")
    run.display.key(box, "Return")
    h.wait_until(lambda: box not in run.display.windows(), 10, f"the {what} box to close")


def case_boxes(run):
    # An error before the window is shown: centred on the screen.
    folder = run.copy_stage("start-error")
    os.mkdir(os.path.join(folder, h.SCORE_FILE))   # a score file that cannot be opened
    game = h.Game(run, folder)
    expect_box_centred(run, game, (0, 0, h.SCREEN_W, h.SCREEN_H), "start-up error")
    h.check(game.wait_exit() != 0, "the start-up error ended the game with status 0")

    folder = run.copy_stage("boxes")
    os.remove(os.path.join(folder, "open0.bmp"))
    game = run.start(folder)
    wait_outer(game, CENTRED, "the frame centred")
    game.find_canvas()
    moved = wm_move(run, game, 40, 50, CENTRED)
    cx, cy, cw, ch = game.client()
    game.canvas = (cx, cy + ch - game.canvas[3], cw, game.canvas[3])
    h.expect_picture(run, game, "stt.bmp", label="title-moved")

    for item, what in ((0, "how-to-play"), (1, "version")):
        popup = game.open_menu(MENU)
        run.display.click(*game.menu_items(popup)[item])
        expect_box_centred(run, game, moved, what)
    run.display.click(*game.menu_captions()[RANKING])
    expect_box_centred(run, game, moved, "ranking")
    game.click_canvas(0.5, 0.5)   # open0.bmp is missing
    expect_box_centred(run, game, moved, "error")
    h.check(game.wait_exit() != 0, "the error ended the game with status 0")


def case_scaled(run):
    """QT_SCALE_FACTOR from the environment (--scale): the frame in the X
    server's pixels is square at half the screen's height and centred, and
    the four menu-bar captions show."""
    scale = os.environ.get("HW_SCALE", "1")
    game = run.start(run.copy_stage("scaled"), {"QT_SCALE_FACTOR": scale})
    want = centred()
    seen = []

    def as_wanted():
        seen.append(game.outer())
        f = seen[-1]
        return (f and f[2] == f[3] and abs(f[3] - want[3]) <= (h.SCREEN_H % 2)
                and abs(f[0] - want[0]) <= 1 and abs(f[1] - want[1]) <= 1 and f)
    # The game fits its frame once the window manager has told it of the
    # frame: judged once it has, however long a busy machine makes that.
    try:
        frame = h.wait_until(as_wanted, 15, "the frame square at half the screen's height, centred")
    except h.Failure:
        raise h.Failure(f"the frame is {seen[-1]}, not square, {want[3]} high and centred at {want[:2]}")
    h.holds(as_wanted, 0.5, "the frame staying square and centred")
    h.log(f"scaled {h.SCREEN_W}x{h.SCREEN_H} at {scale}: frame {frame}, want {want}, "
          f"extents {game.extents()}, client {game.client()}")
    shot = run.display.screenshot()
    run.save(shot.crop(*frame), f"scaled-{h.SCREEN_W}x{h.SCREEN_H}-{scale}")
    # The menu bar: the client's top rows of the bar's grey at its right end.
    cx, cy, cw, ch = game.client()
    shot = run.display.screenshot()
    grey = shot.pixel(cx + cw - 3, cy + 2)
    bar = next(y for y in range(2, ch) if shot.pixel(cx + cw - 3, cy + y) != grey)
    game.canvas = (cx, cy + bar, cw, ch - bar)
    captions = game.menu_captions()
    h.log(f"menu-bar captions at {captions}")
    h.check(len(captions) == 4, f"{len(captions)} menu-bar captions show, not 4")
    # ランキング, not the narrow "»" of entries folded away for want of room.
    widths = [last - first + 1 for first, last in game.caption_runs()]
    h.log(f"menu-bar caption widths {widths}")
    h.check(widths[-1] >= 0.6 * widths[0], f"the last caption is {widths[-1]} px wide against "
                                           f"メニュウ's {widths[0]}: folded behind a »?")
    game.close()
    h.check(game.wait_exit() == 0, "the close did not end the game cleanly")


WINDOW_GEOMETRY = re.compile(r"xdg_surface[@#]\d+\.set_window_geometry\((-?\d+), (-?\d+), (\d+), (\d+)\)")


def dead_display():
    """A display number no X server here listens on."""
    with open("/proc/net/unix", errors="replace") as f:
        listening = f.read()
    n = 4242
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or f"/tmp/.X11-unix/X{n}\n" in listening:
        n += 1
    return f":{n}"


def case_native_wayland(run, x_display=None):
    display = run.display
    h.check(display.wayland, "this case needs a Wayland session (--wm mutter-wayland or weston)")
    # No X server for the game: only the Wayland socket. The protocol log
    # shows the frame the game gives the compositor.
    game = h.Game(run, run.copy_stage("native"), {"DISPLAY": x_display, "XAUTHORITY": None,
                                                   "WAYLAND_DEBUG": "client"})

    def geometry():
        h.check(game.proc.poll() is None, f"the game ended on Wayland ({game.proc.returncode}): "
                                          f"{game.output()[-2000:]}")
        found = WINDOW_GEOMETRY.findall(game.output())
        return found and tuple(int(v) for v in found[-1])
    # The frame settles in a few steps as the window is shown.
    frame = h.wait_settled(geometry, 20, "the game's window on Wayland", looks=10)
    h.log(f"native Wayland: window geometry {frame}")
    h.check(frame[2:] == (SIDE, SIDE), f"the frame on Wayland is {frame[2]}x{frame[3]}, not {SIDE}x{SIDE}")
    h.check(not display.windows(), "the game opened an X window although it had no X server")
    game.send(signal.SIGTERM)
    h.check(game.wait_exit() == 0, "SIGTERM on Wayland did not end the game cleanly")
    h.check(os.path.getsize(game.score_file()) == h.TABLE_BYTES, "no ranking written on Wayland")


CASES = {"move": case_move, "theme": case_theme, "boxes": case_boxes, "scaled": case_scaled, "xwayland": case_xwayland, "native-wayland": case_native_wayland,
         "dead-x-wayland": lambda run: case_native_wayland(run, dead_display())}


def scenario(run, args):
    h.check(args.case in CASES, f"--case must be one of {', '.join(CASES)}")
    CASES[args.case](run)


if __name__ == "__main__":
    h.main(scenario, __doc__)
