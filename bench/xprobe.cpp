// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// xprobe: watches the game (or the baseline window) from outside, at the X
// level, the way a player's screen sees it.
//
//   xprobe launch [--region X Y W H] [--grid N] [--expect black|painted|HEX,...]
//                 [--tolerance T] [--timeout MS] [--trace] [--env NAME=VALUE]...
//                 -- PROGRAM ARGS...
//       Starts PROGRAM and polls a grid of N x N pixels over the region every
//       ~1 ms until they show the expected colours: all black, all changed
//       from before the start ("painted"), or the listed colours (as `grid`
//       prints them). --trace prints every change of the grid instead, until
//       the timeout. Prints "pid P" at once, then
//       "firstpaint_ms F" (or "firstpaint_ms none"), then waits for the
//       program and prints "exit S" or "signal S".
//   xprobe grid X Y W H NX [NY]
//       Prints the colours of an NX x NY grid over the region (NY = NX when
//       left out), row by row: the reference for --expect, or a column.
//   xprobe rss PID
//       Prints the peak resident size, "vmhwm_kb K", from /proc/PID/status.
//   xprobe cpu PID MS [--click-every MS --at X,Y --at X,Y ...]
//       Measures PID's processor time over MS milliseconds from
//       /proc/PID/stat (utime + stime, all threads) and prints it as a
//       percentage of one core, also split into user and system time;
//       meanwhile clicks at the listed points in turn.
//   xprobe clicks --region X Y W H --at X,Y --at X,Y [--n N] [--gap MIN MAX]
//                 [--seed S] [--timeout MS] [--poll-every US] [--no-press]
//                 [--verbose]
//       N clicks (press and release) at the points in turn, each after a
//       random gap, so that they fall at random phases of the game's timers.
//       After each press, polls the region (the hero's strip, or the baseline
//       window's figure that each press moves) until the
//       beat shows and prints "click_us U". Changes that are not the beat
//       are passed over and counted ("passed_over"): the stars' (every
//       pixel near a star's colour or a black star's solid white disc is
//       left out) and a gravity tick's (the hero's light pixels moved
//       straight down). Then "poll_us", the mean
//       time between two looks at the screen: one every 250 us unless told
//       (--poll-every); asking the X server without pause slows the game's
//       own repaint down. --no-press only watches, to see what the game
//       changes by itself; --verbose describes each beat seen on stderr.
//   xprobe click X Y
//       One click, for stepping through the game's pages.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "xprobe: %s\n", why.c_str());
    std::exit(2);
}

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void sleepMs(double ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t(ms * 1000)));
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

bool near(Rgb a, Rgb b, int tol)
{
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

std::string hex(Rgb c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

Rgb fromHex(const std::string& s)
{
    const unsigned long v = std::stoul(s, nullptr, 16);
    return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Reads a screen rectangle; through shared memory when the server offers it,
// so that a poll costs little of the server's time.
class Grabber {
public:
    Grabber(Display* dpy, Rect r) : dpy_(dpy), r_(r)
    {
        const int screen = DefaultScreen(dpy);
        root_ = RootWindow(dpy, screen);
        if (XShmQueryExtension(dpy)) {
            img_ = XShmCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap,
                                   nullptr, &shm_, unsigned(r.w), unsigned(r.h));
            if (img_) {
                shm_.shmid = shmget(IPC_PRIVATE, size_t(img_->bytes_per_line) * size_t(img_->height),
                                    IPC_CREAT | 0600);
                shm_.shmaddr = img_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
                shm_.readOnly = False;
                XShmAttach(dpy, &shm_);
                XSync(dpy, False);
                shmctl(shm_.shmid, IPC_RMID, nullptr);
                useShm_ = true;
            }
        }
    }
    ~Grabber()
    {
        if (useShm_) {
            XShmDetach(dpy_, &shm_);
            XDestroyImage(img_);
            shmdt(shm_.shmaddr);
        } else if (img_) {
            XDestroyImage(img_);
        }
    }
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    void grab()
    {
        if (useShm_) {
            XShmGetImage(dpy_, root_, img_, r_.x, r_.y, AllPlanes);
        } else {
            if (img_)
                XDestroyImage(img_);
            img_ = XGetImage(dpy_, root_, r_.x, r_.y, unsigned(r_.w), unsigned(r_.h), AllPlanes, ZPixmap);
            if (!img_)
                die("XGetImage failed");
        }
    }
    // Coordinates relative to the rectangle.
    Rgb at(int x, int y) const
    {
        const uint32_t p = pixel(x, y);
        return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
    }
    uint32_t pixel(int x, int y) const
    {
        if (img_->bits_per_pixel == 32)
            return reinterpret_cast<const uint32_t*>(img_->data + size_t(y) * size_t(img_->bytes_per_line))[x]
                   & 0xffffffu;
        return uint32_t(XGetPixel(img_, x, y)) & 0xffffffu;
    }
    // Every pixel of the rectangle as 0xRRGGBB, row by row.
    void all(std::vector<uint32_t>& out) const
    {
        out.resize(size_t(r_.w) * size_t(r_.h));
        size_t k = 0;
        for (int y = 0; y < r_.h; ++y)
            for (int x = 0; x < r_.w; ++x)
                out[k++] = pixel(x, y);
    }
    const Rect& rect() const { return r_; }
    // The last look as the server wrote it, for a quick "anything new?".
    const char* raw() const { return img_->data; }
    size_t rawSize() const { return size_t(img_->bytes_per_line) * size_t(img_->height); }

private:
    Display* dpy_;
    Window root_;
    Rect r_;
    XImage* img_ = nullptr;
    XShmSegmentInfo shm_{};
    bool useShm_ = false;
};

Display* openDisplay()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        die("cannot open the X display");
    return dpy;
}

// nx x ny points spread evenly over the rectangle, corners included, row by row.
std::vector<Rgb> gridColours(const Grabber& g, int nx, int ny)
{
    std::vector<Rgb> out;
    const Rect& r = g.rect();
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int x = nx == 1 ? r.w / 2 : i * (r.w - 1) / (nx - 1);
            const int y = ny == 1 ? r.h / 2 : j * (r.h - 1) / (ny - 1);
            out.push_back(g.at(x, y));
        }
    return out;
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep))
        if (!part.empty())
            out.push_back(part);
    return out;
}

struct Point {
    int x = 0, y = 0;
};

Point parsePoint(const std::string& s)
{
    const auto parts = split(s, ',');
    if (parts.size() != 2)
        die("a point is X,Y: " + s);
    return {std::stoi(parts[0]), std::stoi(parts[1])};
}

void click(Display* dpy, Point p)
{
    XTestFakeMotionEvent(dpy, -1, p.x, p.y, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
}

// ------------------------------------------------------------------ launch

int cmdLaunch(int argc, char** argv)
{
    Rect region{432, 320, 161, 161};
    int n = 5;
    int tol = 6;
    double timeoutMs = 10000;
    std::string expect = "black";
    bool trace = false;  // print every change of the grid until the timeout
    std::vector<std::string> env;  // NAME=VALUE for the program only
    int i = 0;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--region" && i + 4 < argc) {
            region = {std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3]),
                      std::atoi(argv[i + 4])};
            i += 4;
        } else if (a == "--grid" && i + 1 < argc) {
            n = std::atoi(argv[++i]);
        } else if (a == "--expect" && i + 1 < argc) {
            expect = argv[++i];
        } else if (a == "--tolerance" && i + 1 < argc) {
            tol = std::atoi(argv[++i]);
        } else if (a == "--timeout" && i + 1 < argc) {
            timeoutMs = std::atof(argv[++i]);
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--env" && i + 1 < argc) {
            env.push_back(argv[++i]);
        } else {
            die("launch: unknown argument " + a);
        }
    }
    if (i >= argc)
        die("launch: no program after --");

    // Everything that costs time happens before the clock starts.
    Display* dpy = openDisplay();
    fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);
    auto grabber = std::make_unique<Grabber>(dpy, region);
    grabber->grab();
    const std::vector<Rgb> initial = gridColours(*grabber, n, n);

    const bool painted = expect == "painted";
    std::vector<Rgb> want;
    if (expect == "black")
        want.assign(size_t(n * n), Rgb{});
    else if (!painted)
        for (const auto& h : split(expect, ','))
            want.push_back(fromHex(h));
    if (!painted && want.size() != size_t(n * n))
        die("launch: --expect needs " + std::to_string(n * n) + " colours");

    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        die("fork failed");
    if (pid == 0) {
        // The program's own output must not mix with the probe's lines.
        dup2(2, 1);
        for (const std::string& e : env) {
            const auto eq = e.find('=');
            if (eq != std::string::npos)
                setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        execvp(argv[i], argv + i);
        std::perror("xprobe: exec");
        _exit(127);
    }
    std::printf("pid %d\n", int(pid));
    std::fflush(stdout);

    int status = 0;
    bool exited = false;
    bool seen = false;
    std::vector<Rgb> last;
    while (msSince(t0) < timeoutMs) {
        grabber->grab();
        const auto got = gridColours(*grabber, n, n);
        const double t = msSince(t0);
        bool match = true;
        for (size_t k = 0; k < got.size() && match; ++k)
            match = painted ? !near(got[k], initial[k], 0) : near(got[k], want[k], tol);
        if (trace) {
            bool same = last.size() == got.size();
            for (size_t k = 0; k < got.size() && same; ++k)
                same = near(got[k], last[k], 0);
            if (!same) {
                std::string line;
                for (const Rgb& c : got)
                    line += hex(c) + " ";
                std::printf("trace %.2f %s%s\n", t, match ? "MATCH " : "", line.c_str());
                last = got;
            }
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            sleepMs(1.0);
            continue;
        }
        if (match) {
            std::printf("firstpaint_ms %.2f\n", t);
            std::fflush(stdout);
            seen = true;
            break;
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        sleepMs(1.0);
    }
    if (!seen) {
        std::printf("firstpaint_ms none\n");
        std::fflush(stdout);
    }
    grabber.reset();
    XCloseDisplay(dpy);
    if (!exited)
        waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        std::printf("exit %d\n", WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        std::printf("signal %d\n", WTERMSIG(status));
    std::fflush(stdout);
    return seen ? 0 : 1;
}

int cmdGrid(int argc, char** argv)
{
    if (argc < 5)
        die("grid X Y W H NX [NY]");
    const Rect r{std::atoi(argv[0]), std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])};
    const int nx = std::atoi(argv[4]);
    const int ny = argc > 5 ? std::atoi(argv[5]) : nx;
    if (r.w <= 0 || r.h <= 0 || nx <= 0 || ny <= 0)
        die("grid: empty region");
    Display* dpy = openDisplay();
    {
        Grabber g(dpy, r);
        g.grab();
        std::string out;
        for (const Rgb& c : gridColours(g, nx, ny))
            out += (out.empty() ? "" : ",") + hex(c);
        std::printf("%s\n", out.c_str());
    }
    XCloseDisplay(dpy);
    return 0;
}

// ------------------------------------------------------------- /proc reads

bool readCpuTicks(int pid, long long& ticks, long long* user = nullptr)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return false;
    // The command name may hold spaces: fields count from after its ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> f;
    std::string w;
    while (rest >> w)
        f.push_back(w);
    // Field 3 (state) is f[0]; utime is field 14, stime field 15.
    if (f.size() < 13)
        return false;
    ticks = std::stoll(f[11]) + std::stoll(f[12]);
    if (user)
        *user = std::stoll(f[11]);
    return true;
}

int cmdRss(int argc, char** argv)
{
    if (argc < 1)
        die("rss PID");
    std::ifstream in(std::string("/proc/") + argv[0] + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) {
            std::istringstream s(line.substr(6));
            long kb = 0;
            s >> kb;
            std::printf("vmhwm_kb %ld\n", kb);
            return 0;
        }
    die("no VmHWM for pid " + std::string(argv[0]));
}

int cmdCpu(int argc, char** argv)
{
    if (argc < 2)
        die("cpu PID MS [--click-every MS --at X,Y ...]");
    const int pid = std::atoi(argv[0]);
    const double spanMs = std::atof(argv[1]);
    double every = 0;
    std::vector<Point> points;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--click-every" && i + 1 < argc)
            every = std::atof(argv[++i]);
        else if (a == "--at" && i + 1 < argc)
            points.push_back(parsePoint(argv[++i]));
        else
            die("cpu: unknown argument " + a);
    }
    Display* dpy = (every > 0 && !points.empty()) ? openDisplay() : nullptr;

    long long before = 0, after = 0, userBefore = 0, userAfter = 0;
    if (!readCpuTicks(pid, before, &userBefore))
        die("cpu: no such process " + std::to_string(pid));
    const auto t0 = Clock::now();
    size_t clicks = 0;
    if (dpy) {
        for (;;) {
            const double next = double(clicks + 1) * every;
            if (next >= spanMs)
                break;
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(int64_t(next * 1000)));
            click(dpy, points[clicks % points.size()]);
            ++clicks;
        }
    }
    std::this_thread::sleep_until(t0 + std::chrono::microseconds(int64_t(spanMs * 1000)));
    const double elapsed = msSince(t0);
    if (!readCpuTicks(pid, after, &userAfter))
        die("cpu: the process ended during the measurement");
    const double hz = double(sysconf(_SC_CLK_TCK));
    const double cpuMs = double(after - before) * 1000.0 / hz;
    const double userMs = double(userAfter - userBefore) * 1000.0 / hz;
    std::printf("cpu_pct %.2f\nuser_pct %.2f\nsystem_pct %.2f\ncpu_ms %.0f\nspan_ms %.0f\nclicks %zu\n",
                100.0 * cpuMs / elapsed, 100.0 * userMs / elapsed, 100.0 * (cpuMs - userMs) / elapsed, cpuMs,
                elapsed, clicks);
    if (dpy)
        XCloseDisplay(dpy);
    return 0;
}

// ------------------------------------------------------------------ clicks

bool grey(uint32_t c)
{
    const uint32_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    return r == g && g == b;
}

bool light(uint32_t c)
{
    return grey(c) && (c & 255) >= 160;
}

// Running sums over a w x h mask, for counting the set pixels of any box.
class BoxCount {
public:
    BoxCount(int w, int h) : w_(w), h_(h), sum_(size_t(w + 1) * size_t(h + 1), 0) {}
    template <class Set>
    void fill(const Set& set)
    {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                sum_[at(x + 1, y + 1)] = (set(x, y) ? 1 : 0) + sum_[at(x, y + 1)] + sum_[at(x + 1, y)] - sum_[at(x, y)];
    }
    // Set pixels within r of (x, y), the square around it.
    int around(int x, int y, int r) const
    {
        const int x0 = std::max(0, x - r), y0 = std::max(0, y - r);
        const int x1 = std::min(w_, x + r + 1), y1 = std::min(h_, y + r + 1);
        return sum_[at(x1, y1)] - sum_[at(x0, y1)] - sum_[at(x1, y0)] + sum_[at(x0, y0)];
    }

private:
    size_t at(int x, int y) const { return size_t(y) * size_t(w_ + 1) + size_t(x); }
    int w_, h_;
    std::vector<int> sum_;
};

// What changed in the hero's strip between two looks, with every pixel
// near a star left out. A star is never grey where it lies over the black
// sky, and where it lies over the hero it blackens him; only a black star
// is grey: a solid white disc, far broader than any stroke of the hero.
struct StripChange {
    long grey = 0;      // changed pixels away from the stars
    long starlit = 0;   // changed pixels near or in a star
    long fresh = 0;     // of the grey ones, those newly light
    long gone = 0;      // and those light no more
    double fall = 0;    // how well the newly light ones are old light ones moved down
    // The beat's repaint moves the hero: pixels light up where he is now
    // and go dark where he was, and the new ones are not the old ones moved
    // down, as a gravity tick's are (his wings have turned over).
    bool beat() const { return fresh >= 20 && gone >= 20 && fall < 0.75; }
};

StripChange compare(const std::vector<uint32_t>& before, const std::vector<uint32_t>& now, int w, int h)
{
    constexpr int kNear = 3;   // pixels around a star's colour that are its
    constexpr int kSolid = 5;  // a white square of 11 x 11 is a black star's disc
    // Only around what changed: the rest cannot matter, and a look at the
    // screen waits while this runs.
    int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (now[size_t(y) * size_t(w) + size_t(x)] != before[size_t(y) * size_t(w) + size_t(x)]) {
                bx0 = std::min(bx0, x);
                bx1 = std::max(bx1, x);
                by0 = std::min(by0, y);
                by1 = std::max(by1, y);
            }
    StripChange c;
    if (bx1 < 0)
        return c;
    constexpr int kMargin = 2 * kSolid + kNear + 1;
    const int ox = std::max(0, bx0 - kMargin), oy = std::max(0, by0 - kMargin);
    const int sw = std::min(w, bx1 + kMargin + 1) - ox, sh = std::min(h, by1 + kMargin + 1) - oy;
    const auto pixel = [&](const std::vector<uint32_t>& img, int x, int y) {
        return img[size_t(y + oy) * size_t(w) + size_t(x + ox)];
    };
    BoxCount coloured(sw, sh), lightBefore(sw, sh), lightNow(sw, sh), solid(sw, sh);
    coloured.fill([&](int x, int y) { return !grey(pixel(before, x, y)) || !grey(pixel(now, x, y)); });
    lightBefore.fill([&](int x, int y) { return light(pixel(before, x, y)); });
    lightNow.fill([&](int x, int y) { return light(pixel(now, x, y)); });
    const int full = (2 * kSolid + 1) * (2 * kSolid + 1);
    solid.fill([&](int x, int y) {
        if (x < kSolid || y < kSolid || x >= sw - kSolid || y >= sh - kSolid)
            return false;
        return lightBefore.around(x, y, kSolid) == full || lightNow.around(x, y, kSolid) == full;
    });
    const auto nearStar = [&](int x, int y) {
        return coloured.around(x, y, kNear) > 0 || solid.around(x, y, kSolid + kNear) > 0;
    };

    std::vector<int> fresh;
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            const size_t q = size_t(y) * size_t(w) + size_t(x);
            if (now[q] == before[q])
                continue;
            if (nearStar(x - ox, y - oy)) {
                ++c.starlit;
                continue;
            }
            ++c.grey;
            if (light(now[q]) && !light(before[q]))
                fresh.push_back(int(q));
            else if (light(before[q]) && !light(now[q]))
                ++c.gone;
        }
    c.fresh = long(fresh.size());
    if (fresh.empty())
        return c;
    for (int dy = 1; dy <= 60; ++dy) {
        long match = 0;
        for (int q : fresh) {
            const int y = q / w, x = q % w;
            if (y - dy >= 0 && light(before[size_t(y - dy) * size_t(w) + size_t(x)]))
                ++match;
        }
        c.fall = std::max(c.fall, double(match) / double(fresh.size()));
    }
    return c;
}

int cmdClicks(int argc, char** argv)
{
    Rect region;
    std::vector<Point> points;
    int n = 40;
    double gapMin = 260, gapMax = 400;
    unsigned seed = 1;
    double timeoutMs = 100;
    bool press = true;
    bool verbose = false;
    int pollEveryUs = 250;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--region" && i + 4 < argc) {
            region = {std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3]),
                      std::atoi(argv[i + 4])};
            i += 4;
        } else if (a == "--at" && i + 1 < argc) {
            points.push_back(parsePoint(argv[++i]));
        } else if (a == "--n" && i + 1 < argc) {
            n = std::atoi(argv[++i]);
        } else if (a == "--gap" && i + 2 < argc) {
            gapMin = std::atof(argv[i + 1]);
            gapMax = std::atof(argv[i + 2]);
            i += 2;
        } else if (a == "--seed" && i + 1 < argc) {
            seed = unsigned(std::atol(argv[++i]));
        } else if (a == "--timeout" && i + 1 < argc) {
            timeoutMs = std::atof(argv[++i]);
        } else if (a == "--poll-every" && i + 1 < argc) {
            pollEveryUs = std::atoi(argv[++i]);
        } else if (a == "--verbose") {
            verbose = true;  // each press's change on stderr
        } else if (a == "--no-press") {
            press = false;  // watch only: what the game changes by itself
        } else {
            die("clicks: unknown argument " + a);
        }
    }
    if (region.w <= 0 || region.h <= 0 || points.empty())
        die("clicks: needs --region and --at");

    Display* dpy = openDisplay();
    int passedOver = 0;
    long polls = 0;
    long judged = 0;
    double judgeUs = 0;
    double pollingUs = 0;
    {
        Grabber g(dpy, region);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> gap(gapMin, gapMax);
        std::vector<uint32_t> before, now;
        for (int k = 0; k < n; ++k) {
            const Point p = points[size_t(k) % points.size()];
            const double wait = gap(rng);
            const auto start = Clock::now();
            // The pointer goes there first, so that the press is the only news.
            XTestFakeMotionEvent(dpy, -1, p.x, p.y, 0);
            XSync(dpy, False);
            std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(wait * 1000)));

            g.grab();
            g.all(before);
            const auto t0 = Clock::now();
            if (press) {
                XTestFakeButtonEvent(dpy, 1, True, 0);
                XTestFakeButtonEvent(dpy, 1, False, 0);
                XFlush(dpy);
            }
            double us = -1;
            const auto pollStart = Clock::now();
            long pollsNow = 0;
            std::string seen;  // the changes passed over, for a press that shows nothing
            std::vector<char> lastRaw(g.raw(), g.raw() + g.rawSize());
            auto nextLook = t0;
            while (msSince(t0) < timeoutMs) {
                // Looks at a steady pace: the X server also serves the game,
                // and a probe asking without pause would slow its repaint.
                nextLook += std::chrono::microseconds(pollEveryUs);
                g.grab();
                const double t = msSince(t0) * 1000.0;
                ++pollsNow;
                if (std::memcmp(g.raw(), lastRaw.data(), lastRaw.size()) == 0) {
                    std::this_thread::sleep_until(nextLook);
                    continue;
                }
                std::memcpy(lastRaw.data(), g.raw(), lastRaw.size());
                g.all(now);
                if (now == before)
                    continue;
                const auto judging = Clock::now();
                const StripChange change = compare(before, now, region.w, region.h);
                judgeUs += msSince(judging) * 1000.0;
                ++judged;
                if (change.beat()) {
                    us = t;
                    if (verbose)
                        std::fprintf(stderr, "xprobe: press %d: beat at %.0f us: %ld grey, %ld by stars, %ld newly "
                                     "light, %ld gone dark, fall %.2f\n", k + 1, t, change.grey, change.starlit,
                                     change.fresh, change.gone, change.fall);
                    break;
                }
                // Not the beat: its new look is the reference now.
                ++passedOver;
                char note[160];
                std::snprintf(note, sizeof note, " [%.0f us: %ld grey, %ld by stars, %ld+ %ld- light, fall %.2f]", t,
                              change.grey, change.starlit, change.fresh, change.gone, change.fall);
                seen += note;
                before.swap(now);
            }
            polls += pollsNow;
            pollingUs += msSince(pollStart) * 1000.0;
            if (us < 0) {
                std::printf("click_us none\n");
                std::fprintf(stderr, "xprobe: press %d showed no beat; passed over:%s\n", k + 1,
                             seen.empty() ? " nothing" : seen.c_str());
            } else
                std::printf("click_us %.0f\n", us);
            std::fflush(stdout);
        }
    }
    std::printf("passed_over %d\n", passedOver);
    // How finely the screen was watched: the mean time of one poll.
    std::printf("poll_us %.0f\n", polls ? pollingUs / double(polls) : 0.0);
    // And how long telling a change apart took: a look waits for it.
    std::printf("judge_us %.0f\n", judged ? judgeUs / double(judged) : 0.0);
    XCloseDisplay(dpy);
    return 0;
}

int cmdClick(int argc, char** argv)
{
    if (argc < 2)
        die("click X Y");
    Display* dpy = openDisplay();
    click(dpy, {std::atoi(argv[0]), std::atoi(argv[1])});
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: xprobe launch|grid|rss|cpu|clicks|click ...\n");
        return 2;
    }
    const std::string cmd = argv[1];
    if (cmd == "launch")
        return cmdLaunch(argc - 2, argv + 2);
    if (cmd == "grid")
        return cmdGrid(argc - 2, argv + 2);
    if (cmd == "rss")
        return cmdRss(argc - 2, argv + 2);
    if (cmd == "cpu")
        return cmdCpu(argc - 2, argv + 2);
    if (cmd == "clicks")
        return cmdClicks(argc - 2, argv + 2);
    if (cmd == "click")
        return cmdClick(argc - 2, argv + 2);
    die("unknown command " + cmd);
}
