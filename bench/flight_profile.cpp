// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Where a flight's processor time goes, inside the real game: the window,
// the rules and Qt's precise timers exactly as the program builds them.
// Starts the flight, lets the stars twinkle with a beat every 300 ms, and
// times from outside the game's code (event filters and a wrapped tick
// callback), in the main thread's processor time:
//   the star timer's tick handler, the window's repaints (the canvas's
//   paint event plus Qt's copy to the screen) and the paint events alone.
// Then repaints the four stars' boxes again and again with one kind of
// control hidden at a time, to show what each adds to a star tick's paint.
//
//   flight_profile STAGE_DIR [SECONDS] [--no-stars]

#include "app/fom.h"
#include "platform/window/no_shared_memory.h"
#include "platform/sound/tune_player.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double wallMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Processor time spent in the events of one type on one object.
class EventTimer final : public QObject {
public:
    EventTimer(QObject* target, QEvent::Type type) : type_(type) { target->installEventFilter(this); }
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != type_ || inside_)
            return false;
        inside_ = true;
        if (e->type() == QEvent::Paint) {
            const QRegion& r = static_cast<QPaintEvent*>(e)->region();
            rects += r.rectCount();
            for (const QRect& part : r)
                area += double(part.width()) * part.height();
        }
        const double t0 = cpuMs();
        obj->event(e);
        total += cpuMs() - t0;
        ++count;
        inside_ = false;
        return true;  // handled here, once
    }
    void reset()
    {
        total = area = 0;
        count = rects = 0;
    }
    double perEventUs() const { return count ? 1000 * total / double(count) : 0.0; }

    double total = 0;  // ms
    long count = 0;
    long rects = 0;    // of the paint events' regions
    double area = 0;   // device pixels

private:
    QEvent::Type type_;
    bool inside_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    platform::sendPixelsOverTheConnection();   // as the program does
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc < 2) {
        std::fprintf(stderr, "usage: flight_profile STAGE_DIR [SECONDS] [--no-stars]\n");
        return 2;
    }
    const QString stage = QString::fromLocal8Bit(argv[1]);
    const double seconds = argc > 2 && argv[2][0] != '-' ? std::atof(argv[2]) : 10.0;
    bool stars = true;
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-stars") == 0)
            stars = false;

    platform::QtTimerFactory timers;
    platform::QtDialogs dialogs;
    platform::TunePlayer sound(platform::TunePlayer::moduleBeside(stage));
    platform::SeededRandom random;
    int status = 0;
    FOM fom(Services{
        .timers = timers,
        .dialogs = dialogs,
        .sound = sound,
        .random = random,
        .programDir = stage,
        .scoreDir = {},
        .screenHeight = [] { return platform::screenPixelHeight(); },
        .endProgram = [&status](int s) { status = s; QCoreApplication::exit(s); },
    });
    dialogs.setParent(&fom.window);
    fom.start();
    if (fom.exitStatus())
        return 1;
    if (!stars)
        fom.dispatch([&] { fom.mnu1_Click(2); });

    double tickMs = 0;
    long ticks = 0;
    const auto starTick = fom.SHPTIM->onTick;
    fom.SHPTIM->onTick = [&] {
        const double t0 = cpuMs();
        starTick();
        tickMs += cpuMs() - t0;
        ++ticks;
    };
    EventTimer paints(&fom.window.canvas(), QEvent::Paint);
    EventTimer repaints(&fom.window, QEvent::UpdateRequest);

    double cpu0 = 0, wall0 = 0;
    int beats = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        fom.dispatch([&] { fom.LBl_Click(); });
        ++beats;
    });

    // The title, the two story pages, then the flight; measuring starts
    // with the flight.
    QTimer::singleShot(1000, Qt::PreciseTimer, [&] { fom.dispatch([&] { fom.LBl_Click(); }); });
    QTimer::singleShot(1500, Qt::PreciseTimer, [&] { fom.dispatch([&] { fom.LBl_Click(); }); });
    QTimer::singleShot(2000, Qt::PreciseTimer, [&] {
        fom.dispatch([&] { fom.LBl_Click(); });
        paints.reset();
        repaints.reset();
        tickMs = 0;
        ticks = 0;
        cpu0 = cpuMs();
        wall0 = wallMs();
        beat.start(300);
    });
    QTimer::singleShot(2000 + int(seconds * 1000), Qt::PreciseTimer, [&] {
        const double cpu = cpuMs() - cpu0;
        const double wall = wallMs() - wall0;
        beat.stop();
        std::printf("flight of %.1f s, stars %s, %d beats, still flying: %s\n", wall / 1000, stars ? "on" : "off",
                    beats, fom.st.scene == QString() ? "yes" : "no");
        std::printf("main thread: %.1f ms, %.2f %% of a core\n", cpu, 100 * cpu / wall);
        std::printf("  star ticks:      %5ld, %6.1f us each, %6.1f ms\n", ticks,
                    ticks ? 1000 * tickMs / double(ticks) : 0.0, tickMs);
        std::printf("  window repaints: %5ld, %6.1f us each, %6.1f ms\n", repaints.count, repaints.perEventUs(),
                    repaints.total);
        std::printf("    paint events:  %5ld, %6.1f us each, %6.1f ms; %.1f rectangles, %.0f px each\n",
                    paints.count, paints.perEventUs(), paints.total,
                    paints.count ? double(paints.rects) / double(paints.count) : 0.0,
                    paints.count ? paints.area / double(paints.count) : 0.0);
        std::printf("  everything else: %6.1f ms (event loop, timers, X events, beats)\n",
                    cpu - tickMs - repaints.total);
        if (!stars) {
            fom.requestClose();
            return;
        }

        // The four stars' boxes as one tick repaints them, again and again.
        platform::Canvas& canvas = fom.window.canvas();
        const QSize size = canvas.size();
        QRegion starBoxes;
        for (const auto& star : fom.SHP) {
            const QRectF b = star->box();
            starBoxes += QRect(int(b.left() * size.width() / 100) - 2, int(b.top() * size.height() / 100) - 2,
                               int(b.width() * size.width() / 100) + 4, int(b.height() * size.height() / 100) + 4);
        }
        qint64 px = 0;
        for (const QRect& r : starBoxes)
            px += qint64(r.width()) * r.height();
        std::printf("the stars' boxes repainted 300 times (%lld px; processor time per repaint):\n", px);
        const auto repaintStars = [&](const char* what) {
            app.processEvents();
            paints.reset();
            const double c0 = cpuMs();
            for (int i = 0; i < 300; ++i)
                canvas.repaint(starBoxes);
            std::printf("  %-40s %6.1f us, paint event %6.1f us\n", what, 1000 * (cpuMs() - c0) / 300,
                        paints.perEventUs());
        };
        repaintStars("everything shown:");
        fom.LBl.hide();
        repaintStars("the distance label hidden:");
        fom.IMG.hide();
        repaintStars("the label and the hero hidden:");
        for (auto& star : fom.SHP)
            star->hide();
        repaintStars("only the black background:");
        fom.requestClose();
    });
    const int code = app.exec();
    return code == 0 && status == 0 ? 0 : 1;
}
