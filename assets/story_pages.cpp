// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "assets/story_pages.h"

#include "assets/builtin_art.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

namespace pages {
namespace {

// The page size as doubles, so that places can be given as fractions of the page, such as W *
// 0.80, without integer arithmetic.
constexpr double W = kWidth;
constexpr double H = kHeight;
constexpr double kPi = std::numbers::pi;

// xorshift64*: the same stars in the same places on every build.
class Rng {
public:
    // The state must not be zero: the shifts and xors in next() would keep it zero for good.
    // Setting the lowest bit rules that out for any seed.
    explicit Rng(std::uint64_t seed) : s_(seed | 1) {}
    std::uint64_t next()
    {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 2685821657736338717ull;
    }
    // The top 53 bits of one draw, scaled by 2^-53, give a fraction from 0 up to but not including
    // 1. Each call uses up exactly one draw, so adding or removing a call changes every later
    // value from the same generator.
    double uniform(double lo, double hi) { return lo + (hi - lo) * double(next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t s_;
};

// Takes 0xRRGGBB, with the alpha given separately from 0 to 255: 0xe9b85c becomes red 233, green
// 184, blue 92. Bits above the red byte are ignored.
QColor hex(std::uint32_t rgb, int alpha = 255)
{
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, alpha);
}

// Replaces the alpha rather than scaling it. A caller that wants to fade a colour already partly
// transparent multiplies by its alphaF() first, as glow() and ray() do.
QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

// Angles follow the page, where y grows downwards: 0 points right, 90 down and -90 up, so a
// growing angle turns clockwise. polar(90, 10) is (0, 10).
QPointF polar(double angleDeg, double r)
{
    const double a = angleDeg * kPi / 180.0;
    return {r * std::cos(a), r * std::sin(a)};
}

struct Stop {
    double at;
    std::uint32_t rgb;
};

// Stops run from 0 at the top of `r` to 1 at its bottom. Both ends of the gradient have the same
// x, so the colour depends on the height alone.
void fillVertical(QPainter &p, const QRectF &r, std::initializer_list<Stop> stops)
{
    QLinearGradient g(0, r.top(), 0, r.bottom());
    for (const Stop &s : stops)
        g.setColorAt(s.at, hex(s.rgb));
    p.fillRect(r, g);
}

// A round patch of light fading out to nothing.
void glow(QPainter &p, QPointF c, double r, QColor col)
{
    // The alpha falls quickly at first and then slowly, which looks like light and not like a
    // disc: a colour of alpha 0.8 has 0.36 left at 0.3 of the radius, about 0.1 at 0.65 and none
    // at the rim.
    QRadialGradient g(c, r);
    g.setColorAt(0.0, col);
    g.setColorAt(0.3, withAlpha(col, col.alphaF() * 0.45));
    g.setColorAt(0.65, withAlpha(col, col.alphaF() * 0.12));
    g.setColorAt(1.0, withAlpha(col, 0));
    // The painter is left without a pen and with this gradient as its brush, so callers must set
    // their own brush again before they fill anything else.
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

// A pair of thin rays through c, fading towards their tips.
void ray(QPainter &p, QPointF c, double angleDeg, double length, double width, QColor col)
{
    // A flat diamond with two far tips and two near corners. One call therefore draws both
    // opposite rays, and the shape is twice `width` thick at its centre.
    QPainterPath path;
    path.moveTo(c + polar(angleDeg, length));
    path.lineTo(c + polar(angleDeg + 90, width));
    path.lineTo(c + polar(angleDeg + 180, length));
    path.lineTo(c + polar(angleDeg - 90, width));
    path.closeSubpath();
    QRadialGradient g(c, length);
    g.setColorAt(0.0, col);
    g.setColorAt(0.25, withAlpha(col, col.alphaF() * 0.6));
    g.setColorAt(1.0, withAlpha(col, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
}

// The bright star of the story: a halo, four long rays and four short ones.
void brightStar(QPainter &p, QPointF c, double size, QColor tint, double tilt = 0)
{
    // Painted from back to front: the wide halo, the inner glow, the rays, then the white core. A
    // size of 15 gives a halo of radius 75, long rays reaching 97.5 and a core of radius 8.25.
    glow(p, c, size * 5.0, withAlpha(tint, 0.45));
    glow(p, c, size * 1.8, withAlpha(hex(0xfffbea), 0.8));
    ray(p, c, tilt, size * 6.5, size * 0.32, withAlpha(hex(0xfffdf2), 0.95));
    ray(p, c, tilt + 90, size * 6.5, size * 0.32, withAlpha(hex(0xfffdf2), 0.95));
    ray(p, c, tilt + 45, size * 3.0, size * 0.2, withAlpha(hex(0xfffdf2), 0.75));
    ray(p, c, tilt + 135, size * 3.0, size * 0.2, withAlpha(hex(0xfffdf2), 0.75));
    p.setBrush(hex(0xffffff));
    p.drawEllipse(c, size * 0.55, size * 0.55);
}

// Small far stars scattered over an area; `visible` fades them out towards
// the pale parts of the sky.
void starField(QPainter &p, Rng &rng, int count, const QRectF &area, const std::function<double(QPointF)> &visible)
{
    const QColor tints[] = {hex(0xffffff), hex(0xfff4d0), hex(0xdde6ff), hex(0xffe8e0)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // x is drawn in a statement of its own because C++ does not fix the order in which
        // function arguments are evaluated. With both draws inside one call, x and y could change
        // places between compilers.
        const double x = rng.uniform(area.left(), area.right());
        const QPointF c(x, rng.uniform(area.top(), area.bottom()));
        const double u = rng.uniform(0, 1);
        // The cube makes small stars common and large ones rare: u = 0.5 gives a radius of about
        // 1.2, and only u near 1 comes close to 3.5. The flare below needs u above roughly 0.87,
        // so about one star in eight gets it.
        const double r = 0.9 + 2.6 * u * u * u;
        const double a = rng.uniform(0.35, 1.0) * visible(c);
        const QColor tint = tints[rng.next() % 4];
        // Skipped only after all five draws of this star are made, so a change to `visible` hides
        // or shows stars without moving the others.
        if (a <= 0.02)
            continue;
        if (r > 2.6) {
            glow(p, c, r * 4, withAlpha(tint, 0.35 * a));
            ray(p, c, 0, r * 4.5, r * 0.35, withAlpha(tint, 0.8 * a));
            ray(p, c, 90, r * 4.5, r * 0.35, withAlpha(tint, 0.8 * a));
        }
        // This has to follow the flare, since glow() and ray() leave their own gradients in the
        // brush.
        p.setBrush(withAlpha(tint, a));
        p.drawEllipse(c, r, r);
    }
}

// Rolling ground: a sum of slow waves, closed down to the bottom edge.
QPainterPath hills(Rng &rng, double baseY, double amp, double x0 = 0, double x1 = W)
{
    // Six numbers are drawn for each row of hills, whatever its size. Rows that share a generator
    // depend on the order of their calls, and on everything drawn from it before them.
    const double f1 = rng.uniform(1.0, 1.6), f2 = rng.uniform(2.2, 3.4), f3 = rng.uniform(5.0, 7.0);
    const double p1 = rng.uniform(0, 2 * kPi), p2 = rng.uniform(0, 2 * kPi), p3 = rng.uniform(0, 2 * kPi);
    QPainterPath path(QPointF(x0, H + 2));
    for (double x = x0; x <= x1 + 8; x += 8) {
        // t makes one full turn across the page width, so f1, f2 and f3 are the numbers of waves
        // from side to side.
        const double t = x / W * 2 * kPi;
        // The three weights add up to 1, so the edge never strays more than `amp` from `baseY`:
        // hills(rng, H * 0.92, 38) stays within 38 pixels of H * 0.92. Overlaying waves of
        // unrelated lengths keeps the line from looking regular.
        const double y = baseY - amp * (0.6 * std::sin(f1 * t + p1) + 0.3 * std::sin(f2 * t + p2) + 0.1 * std::sin(f3 * t + p3));
        path.lineTo(x, y);
    }
    // The outline closes two pixels below the page and runs past `x1`, which keeps its smoothed
    // bottom and right edges out of sight.
    path.lineTo(x1 + 8, H + 2);
    path.closeSubpath();
    return path;
}

// Height of a hills() edge at x, found by sampling the path.
double groundAt(const QPainterPath &ground, double x)
{
    // Probes one pixel at a time from the top and stops at the first point inside the shape, so an
    // edge at 700.4 is reported as 701. A column the shape does not cover gives H, the bottom of
    // the page.
    double y = H;
    for (double probe = 0; probe < H; probe += 1) {
        if (ground.contains(QPointF(x, probe))) {
            y = probe;
            break;
        }
    }
    return y;
}

// The page's paper: the words are printed on its plain top, and the night
// painting below bleeds into it along a soft, slightly wavering edge. The
// paper reaches down to `bandFraction` of the height.
void paperTop(QImage &img, std::uint64_t seed, std::uint32_t top, std::uint32_t bottom,
              double bandFraction = kTextBand)
{
    Rng rng(seed);
    const double band = H * bandFraction;
    const double fade = 70;
    double f[3], ph[3];
    for (int k = 0; k < 3; ++k) {
        f[k] = rng.uniform(1.5, 3.0) * (k + 1);
        ph[k] = rng.uniform(0, 2 * kPi);
    }
    const QColor c0 = hex(top), c1 = hex(bottom);
    std::vector<double> edge(kWidth);
    for (int x = 0; x < kWidth; ++x) {
        const double t = x / W * 2 * kPi;
        edge[x] = band + 22 + 11 * std::sin(f[0] * t + ph[0]) + 5 * std::sin(f[1] * t + ph[1]) +
                  2 * std::sin(f[2] * t + ph[2]);
    }
    const int last = int(band + 22 + 18 + fade) + 1;
    for (int y = 0; y < last; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double k = std::min(1.0, y / band);
        const double pr = c0.red() + (c1.red() - c0.red()) * k;
        const double pg = c0.green() + (c1.green() - c0.green()) * k;
        const double pb = c0.blue() + (c1.blue() - c0.blue()) * k;
        for (int x = 0; x < kWidth; ++x) {
            const double t = std::clamp((y - edge[x]) / fade, 0.0, 1.0);
            const double a = 1.0 - t * t * (3 - 2 * t);
            // A faint grain, as of real paper.
            const double grain = rng.uniform(-1.6, 1.6);
            const QRgb under = line[x];
            auto mixed = [&](double paper, int painted) {
                return int(std::lround(std::clamp(a * (paper + grain) + (1 - a) * painted, 0.0, 255.0)));
            };
            line[x] = qRgb(mixed(pr, qRed(under)), mixed(pg, qGreen(under)), mixed(pb, qBlue(under)));
        }
    }
}

// ---------------------------------------------------------------------------
// The hero. A pose gives his joints in a frame where he is 100 units tall,
// standing on the origin.

struct Pose {
    // Upwards is negative y, with the soles at 0. The head is centred at -91 and bodyOf() gives it
    // a half height of 10, which brings the crown to about 100 units. A pose that sets only some
    // joints keeps these standing values for the rest.
    QPointF head{0, -91};
    QPointF neck{0, -80};
    QPointF hip{0, -47};
    QPointF elbowL{-7, -62}, handL{-8, -46};
    QPointF elbowR{7, -62}, handR{8, -46};
    QPointF kneeL{-5, -24}, footL{-7, 0};
    QPointF kneeR{5, -24}, footR{7, 0};
    // Only the direction counts for the scarf, as scarfOf() divides by the length; it must
    // therefore not be (0, 0). bodyOf() also uses x, unscaled, to push the tuft of hair sideways:
    // -1 moves it 3 units to the left.
    QPointF scarf{-1, 0.1}; // the way the ends of his scarf blow
};

QPainterPath limb(std::initializer_list<QPointF> pts, double width)
{
    return art::roundStroke(pts, width);
}

// A figure made of overlapping pieces. They are filled one by one, so the
// way each outline runs never cuts holes where two of them overlap.
using Pieces = std::vector<QPainterPath>;

QPainterPath ellipse(QPointF c, double rx, double ry)
{
    QPainterPath e;
    e.addEllipse(c, rx, ry);
    return e;
}

Pieces bodyOf(const Pose &pose)
{
    // The clothes follow the line from neck to hip, so they lean with the pose. Neck and hip must
    // be different points, because the length is a divisor. Standing upright, `along` is (0, 1)
    // and `across` is (-1, 0).
    const QPointF axis = pose.hip - pose.neck;
    const double len = std::hypot(axis.x(), axis.y());
    const QPointF across(-axis.y() / len, axis.x() / len);
    const QPointF along = axis / len;
    // A tunic: wider at the hem than at the shoulders.
    QPainterPath tunic;
    // The half width grows from 7 at the shoulders to 11 at the hem, which hangs 9 units below the
    // hip. The curve's control point at 12 makes the middle of the hem sag to about 10.5.
    tunic.moveTo(pose.neck + across * 7 + along * 2);
    tunic.lineTo(pose.hip + across * 11 + along * 9);
    tunic.quadTo(pose.hip + along * 12, pose.hip - across * 11 + along * 9);
    tunic.lineTo(pose.neck - across * 7 + along * 2);
    tunic.closeSubpath();
    const QPointF shoulder = pose.neck + along * 5;
    // A tuft of hair on the back of his head, where the wind blows.
    const QPointF tuft = pose.head - along * 3 + QPointF(pose.scarf.x() * 3, 0);
    // The order of this list is the order of painting: legs first, the tunic over them, then the
    // arms, and the head last so that it covers the front of the tuft.
    return {
        limb({pose.hip, pose.kneeL, pose.footL}, 8.5),
        limb({pose.hip, pose.kneeR, pose.footR}, 8.5),
        tunic,
        limb({pose.neck, pose.hip}, 13),
        limb({shoulder, pose.elbowL, pose.handL}, 6),
        limb({shoulder, pose.elbowR, pose.handR}, 6),
        ellipse(tuft, 8, 6.5),
        ellipse(pose.head, 9.5, 10),
    };
}

// His red scarf: a band round the neck and two ends in the wind.
Pieces scarfOf(const Pose &pose)
{
    const QPointF axis = pose.hip - pose.neck;
    const double len = std::hypot(axis.x(), axis.y());
    const QPointF across(-axis.y() / len, axis.x() / len);
    const QPointF knot = pose.neck + axis / len * 2;
    const double fl = std::hypot(pose.scarf.x(), pose.scarf.y());
    // `d` is the unit vector the ends blow along and `n` stands square to it. Offsets along `n`
    // make the ends ripple; the longer one reaches 30 units from the knot and the shorter one 23.
    const QPointF d = pose.scarf / fl;
    const QPointF n(-d.y(), d.x());
    // The knot comes last: it is drawn over the body, the ends behind it.
    return {
        limb({knot, knot + d * 10 + n * 3, knot + d * 20 - n * 2, knot + d * 30 + n * 2}, 5),
        limb({knot, knot + d * 8 - n * 5, knot + d * 16 - n * 9, knot + d * 23 - n * 7}, 4),
        limb({knot + across * 7, knot - across * 7}, 6),
    };
}

// Qt applies the last call first: a point is scaled, then turned, then moved. The origin of the
// pose, between his feet, thus lands exactly on `at`; at scale 1.05 a head at -91 comes to lie
// 95.55 pixels above it.
QTransform placed(QPointF at, double scale, double angleDeg = 0)
{
    QTransform t;
    t.translate(at.x(), at.y());
    t.rotate(angleDeg);
    t.scale(scale, scale);
    return t;
}

void fillPieces(QPainter &p, const QTransform &t, const Pieces &pieces, const QBrush &brush)
{
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    for (const QPainterPath &piece : pieces)
        p.drawPath(t.map(piece));
}

// The path is mapped and not the painter, so the pen keeps its width in page pixels however much
// the figure is enlarged or flattened.
void rimPieces(QPainter &p, const QTransform &t, const Pieces &pieces, const QPen &pen)
{
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const QPainterPath &piece : pieces)
        p.drawPath(t.map(piece));
}

// The hero as a dark shape with a faint rim of light, so he stands out of
// the night, and his red scarf.
void drawHero(QPainter &p, const QTransform &t, const Pose &pose, QColor fill, QColor rim, double rimWidth)
{
    const Pieces body = bodyOf(pose);
    const Pieces scarf = scarfOf(pose);
    // Relies on scarfOf() putting the knot last: everything before it goes behind the body, and
    // the knot alone goes in front.
    const Pieces ends(scarf.begin(), scarf.end() - 1);
    const Pieces knot(scarf.end() - 1, scarf.end());
    const QPen pen(rim, rimWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QColor red = hex(0xc8463a);
    // Each rim is stroked before its fill. A stroke lies half inside the outline, so the fill
    // hides that half along with the lines where pieces overlap, and a rim of 3 shows as about 1.5
    // pixels round the whole silhouette.
    rimPieces(p, t, ends, pen);
    fillPieces(p, t, ends, red);
    rimPieces(p, t, body, pen);
    fillPieces(p, t, body, fill);
    fillPieces(p, t, knot, red);
}

// A wing of wax: a fan of long feathers under a fan of short ones, all from
// one root. `dir` is the direction the wing reaches out to, in degrees.
struct WingLook {
    QColor root, tip, edge;
};

// The feathers spread evenly over `spread` degrees centred on `dir`, and `clockwise` tells which
// way they run from the leading one. With dir -28 and spread 70, clockwise, the leading feather
// points to -63 and the last to 7. The same wing mirrored has dir 208 and runs the other way, from
// 243 to 173.
void waxWing(QPainter &p, const QTransform &t, QPointF root, double dir, double spread, double length, bool clockwise,
             const WingLook &look)
{
    auto featherPath = [](QPointF from, double angle, double len, double width) {
        const QPointF d = polar(angle, 1);
        const QPointF s(-d.y(), d.x());
        const QPointF tip = from + d * len;
        QPainterPath f(from);
        // Out along one side to the tip and back along the other. The return is slimmer near the
        // tip, 0.5 against 0.8 of the width, which gives the feather a full and a narrow side.
        f.cubicTo(from + d * (len * 0.35) + s * width, tip - d * (len * 0.25) + s * (width * 0.8), tip);
        f.cubicTo(tip - d * (len * 0.25) - s * (width * 0.5), from + d * (len * 0.35) - s * width, from);
        f.closeSubpath();
        return f;
    };
    const int rows[2] = {8, 6};
    const double rowLength[2] = {1.0, 0.55};
    const double rowWidth[2] = {0.085, 0.11};
    for (int row = 0; row < 2; ++row) {
        const int n = rows[row];
        // Counting down paints the leading feather last, so it lies on top of its row. The short
        // row comes after the long one and covers its roots.
        for (int i = n - 1; i >= 0; --i) {
            // Runs from 0 for the leading feather to 1 for the last, which needs at least two
            // feathers in a row. The last one has 0.58 of the leading one's length: 75.4 against
            // 130 in the long row.
            const double k = double(i) / (n - 1);
            const double a = dir + (clockwise ? 1 : -1) * spread * (k - 0.5);
            // The leading feathers are the longest.
            const double len = length * rowLength[row] * (1.0 - 0.42 * k);
            const QPainterPath f = t.map(featherPath(root, a, len, length * rowWidth[row]));
            // The painter has no transform of its own here, so the ends of the gradient must be
            // mapped just like the path; otherwise the colours would not line up with the feather.
            const QPointF from = t.map(root);
            const QPointF to = t.map(root + polar(a, len));
            QLinearGradient g(from, to);
            g.setColorAt(0.0, row == 0 ? look.root : look.root.lighter(112));
            g.setColorAt(1.0, look.tip);
            p.setPen(QPen(look.edge, 1.4));
            p.setBrush(g);
            p.drawPath(f);
        }
    }
    // A round knob over the root hides the point where all the feathers meet.
    p.setPen(Qt::NoPen);
    p.setBrush(look.root);
    p.drawPath(t.map([&] {
        QPainterPath knob;
        knob.addEllipse(root, length * 0.09, length * 0.09);
        return knob;
    }()));
}

constexpr std::uint32_t kPaperTop = 0xfbf8ef;
constexpr std::uint32_t kPaperBottom = 0xf3ede0;
// The ending's words are red: on the story's cream they would not read
// well, on this deep night they do (4.5 : 1 and more). It reaches further
// down than the story's paper: at the smallest windows, those of a screen
// 600 high, the words of the second page reach down to 0.36 of it.
constexpr std::uint32_t kNightTop = 0x05071c;
constexpr std::uint32_t kNightBottom = 0x090c2a;
constexpr double kNightBand = 0.42;

const WingLook kFreshWax{hex(0xe9b85c), hex(0xfff6dc), hex(0xb07d34, 170)};
const WingLook kDullWax{hex(0x8a6d48), hex(0xb9a27c), hex(0x5a4630, 160)};

// The hero in flight, seen from behind: arms along the wings, legs trailing.
// `at` is his middle, `heading` the way his head points (0 = straight up).
void flyingHero(QPainter &p, QPointF at, double scale, double heading, double wingLift)
{
    Pose pose;
    pose.elbowL = {-9, -70};
    pose.handL = {-15, -76};
    pose.elbowR = {9, -70};
    pose.handR = {15, -76};
    pose.kneeL = {-4, -24};
    pose.footL = {-5, 0};
    pose.kneeR = {4, -24};
    pose.footR = {6, -1};
    // Read from the last call to the first: the pose moves down by 50 so that his middle sits on
    // the origin, then it is scaled, turned and placed. He therefore turns about his middle and
    // not his feet. At scale 1.25 and heading 48 his head ends up about 38 pixels right of `at`
    // and 34 above it.
    QTransform t;
    t.translate(at.x(), at.y());
    t.rotate(heading);
    t.scale(scale, scale);
    t.translate(0, 50);

    // The wings go first so that the body covers their roots. `wingLift` is added on the left and
    // subtracted on the right, which raises both tips equally because negative angles point up.
    const QPointF shoulderL(-6, -76), shoulderR(6, -76);
    waxWing(p, t, shoulderL, 180 + wingLift, 70, 130, false, kFreshWax);
    waxWing(p, t, shoulderR, -wingLift, 70, 130, true, kFreshWax);
    pose.scarf = {-1, 0.7};
    drawHero(p, t, pose, hex(0x151a3e), hex(0x9aa2e0, 150), 3.0);
}

// The finished page is stored with 24 bits a pixel and no alpha channel.
void saveTo(std::vector<Page> &out, const QString &name, const QImage &img)
{
    out.push_back({name, img.convertToFormat(QImage::Format_RGB888)});
}

// Filled with opaque black at the start. While a pixel is opaque, its premultiplied and plain
// colours are the same, which lets paperTop() read and write the values directly.
QImage canvas()
{
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    return img;
}

// Fades far stars out where the sky is pale: none inside the words' band.
double belowBand(QPointF c, double fadeTo)
{
    // Gives 0 as far as 30 pixels below the band, then rises evenly to 1 at `fadeTo`, which must
    // lie lower than that starting point. starField() leaves out the stars that come to nearly 0.
    const double from = H * kTextBand + 30;
    return std::clamp((c.y() - from) / (fadeTo - from), 0.0, 1.0);
}

// Separable box blur, three passes: a soft glow around the title letters.
QImage blurred(const QImage &src, int radius)
{
    QImage a = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = a.width(), h = a.height();
    std::vector<int> acc(4);
    auto pass = [&](bool horizontal) {
        QImage b(a.size(), a.format());
        const int n = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        for (int line = 0; line < lines; ++line) {
            auto at = [&](const QImage &img, int i) -> QRgb {
                // Positions beyond either end repeat the edge pixel, so the window always holds
                // the same number of samples.
                i = std::clamp(i, 0, n - 1);
                return horizontal ? reinterpret_cast<const QRgb *>(img.constScanLine(line))[i]
                                  : reinterpret_cast<const QRgb *>(img.constScanLine(i))[line];
            };
            int s[4] = {0, 0, 0, 0};
            // Fills the window around pixel 0. From there each step adds the pixel that enters and
            // takes off the one that leaves, so the cost does not grow with the radius. With
            // radius 12 the window is 25 wide, and going from pixel 0 to 1 adds pixel 13 and drops
            // -12.
            for (int i = -radius; i <= radius; ++i) {
                const QRgb c = at(a, i);
                s[0] += qAlpha(c), s[1] += qRed(c), s[2] += qGreen(c), s[3] += qBlue(c);
            }
            const int span = 2 * radius + 1;
            for (int i = 0; i < n; ++i) {
                const QRgb out = qRgba(s[1] / span, s[2] / span, s[3] / span, s[0] / span);
                if (horizontal)
                    reinterpret_cast<QRgb *>(b.scanLine(line))[i] = out;
                else
                    reinterpret_cast<QRgb *>(b.scanLine(i))[line] = out;
                const QRgb add = at(a, i + radius + 1), sub = at(a, i - radius);
                s[0] += qAlpha(add) - qAlpha(sub);
                s[1] += qRed(add) - qRed(sub);
                s[2] += qGreen(add) - qGreen(sub);
                s[3] += qBlue(add) - qBlue(sub);
            }
        }
        // The result goes to a second image and replaces the first only now. Blurring in place
        // would feed pixels already blurred back into the window.
        a = b;
    };
    // Repeating the box blur three times comes close to a Gaussian, without the square look of a
    // single pass.
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
    return a;
}

// ---------------------------------------------------------------------------
// The pages.

QImage titlePage()
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The stars and then both rows of hills draw from this one generator. Changing the number of
    // stars therefore reshapes the hills, and the houses move with the ground.
    Rng rng(0x5354540001ull);

    fillVertical(p, QRectF(0, 0, W, H),
                 {{0.0, 0x080b2a}, {0.45, 0x1a1f55}, {0.78, 0x3a3a7c}, {0.9, 0x5a4c8a}, {1.0, 0x2a2a60}});
    glow(p, QPointF(W * 0.5, H * 1.05), H * 0.55, hex(0x8a78c0, 90));
    starField(p, rng, 420, QRectF(0, 0, W, H * 0.92), [](QPointF c) { return 1.0 - 0.6 * c.y() / H; });

    const QPointF star(W * 0.80, H * 0.15);
    brightStar(p, star, 15, hex(0xffe7a0));

    // The title, pale gold with a soft glow behind it.
    const QFontMetricsF fm(titleFont());
    const QPointF base = titleBaseline();
    const QPainterPath text = titleLettering();

    // The glow is made on a transparent image of its own, so that the blur spreads the letters
    // alone and not the sky behind them.
    QImage halo(img.size(), QImage::Format_ARGB32_Premultiplied);
    halo.fill(Qt::transparent);
    {
        QPainter hp(&halo);
        hp.setRenderHint(QPainter::Antialiasing);
        hp.setPen(QPen(hex(0xffe6a0), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        hp.setBrush(hex(0xffe6a0));
        hp.drawPath(text);
    }
    // Blur only the strip around the letters; the rest stays empty.
    const QRect strip = text.boundingRect().adjusted(-60, -60, 60, 60).toAlignedRect().intersected(img.rect());
    p.setOpacity(0.55);
    // The margin of 60 round the letters is wider than the glow can reach: 7 for half the pen plus
    // 3 passes of 12 makes 43. A larger radius or pen needs a larger margin, or the glow ends in a
    // straight cut.
    p.drawImage(strip.topLeft(), blurred(halo.copy(strip), 12));
    p.setOpacity(1.0);
    QLinearGradient gold(0, base.y() - fm.ascent(), 0, base.y());
    gold.setColorAt(0.0, hex(0xfffbea));
    gold.setColorAt(1.0, hex(0xf6cf70));
    p.setPen(QPen(hex(0x6a4a20, 140), 3));
    p.setBrush(gold);
    p.drawPath(text);

    QFont small;
    small.setFamilies({"IPAPGothic", "IPAGothic"});
    small.setPixelSize(30);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 18);
    const QString latin = "HOSHIWATARI";
    p.setFont(small);
    p.setPen(hex(0xe8e0ff, 200));
    p.drawText(QRectF(0, H * 0.43, W, 50), Qt::AlignHCenter | Qt::AlignTop, latin);

    // Home below: two rows of hills with a few lit windows.
    p.setPen(Qt::NoPen);
    p.setBrush(hex(0x262a5e));
    p.drawPath(hills(rng, H * 0.86, 40));
    const QPainterPath front = hills(rng, H * 0.93, 30);
    p.setBrush(hex(0x12153a));
    p.drawPath(front);
    for (double x : {W * 0.12, W * 0.16, W * 0.86}) {
        const double y = groundAt(front, x);
        p.setBrush(hex(0x0c0e2a));
        // The wall reaches 6 pixels below the measured ground so that no gap opens where the hill
        // slopes, and the roof overlaps the wall by 2.
        p.drawRect(QRectF(x - 20, y - 34, 40, 40));
        QPainterPath roof;
        roof.moveTo(x - 26, y - 32);
        roof.lineTo(x, y - 56);
        roof.lineTo(x + 26, y - 32);
        roof.closeSubpath();
        p.drawPath(roof);
        glow(p, QPointF(x, y - 16), 22, hex(0xffd27a, 120));
        p.setBrush(hex(0xffdc8a));
        p.drawRect(QRectF(x - 6, y - 24, 12, 12));
    }

    // The hero rising from home towards his star, with a trail of sparks.
    const QPointF hero(W * 0.42, H * 0.70);
    // A separate generator for the trail: the number of sparks can change without disturbing the
    // sky or the hills.
    Rng sparks(0x5354540002ull);
    for (int i = 0; i < 26; ++i) {
        const double k = i / 25.0;
        const double jx = sparks.uniform(-14, 14), jy = sparks.uniform(-10, 10);
        // The power of 0.8 makes the trail climb steeply first and then flatten; halfway along it
        // has made about 57 percent of the height. It ends 40 pixels below the hero's middle, and
        // he is painted over it.
        const QPointF c(W * 0.14 + (hero.x() - W * 0.14) * k + jx,
                        H * 0.93 - (H * 0.93 - hero.y() - 40) * std::pow(k, 0.8) + jy);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(hex(0xfff0c0), 0.25 + 0.6 * k));
        p.drawEllipse(c, 1.5 + 2.5 * k, 1.5 + 2.5 * k);
    }
    flyingHero(p, hero, 1.25, 48, 28);
    p.end();
    return img;
}

QImage openingSky()
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    fillVertical(p, QRectF(0, 0, W, H),
                 {{0.0, 0x3c4088}, {0.42, 0x4a4e94}, {0.55, 0x2a2f6a}, {0.75, 0x1a1f50}, {0.9, 0x2c3270},
                  {1.0, 0x1a1f50}});
    return img;
}

QImage open0()
{
    Rng rng(0x4f50454e30ull);
    QImage img = openingSky();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    starField(p, rng, 260, QRectF(0, H * kTextBand, W, H * 0.5), [](QPointF c) { return belowBand(c, H * 0.56); });
    const QPointF star(W * 0.70, H * 0.57);
    brightStar(p, star, 11, hex(0xffe7a0));

    p.setPen(Qt::NoPen);
    p.setBrush(hex(0x232a5e));
    p.drawPath(hills(rng, H * 0.86, 34));
    const QPainterPath front = hills(rng, H * 0.92, 38);
    p.setBrush(hex(0x10143a));
    p.drawPath(front);

    // A lone tree on the far right of the hill.
    const double tx = W * 0.84, ty = groundAt(front, tx);
    p.setBrush(hex(0x0b0e2c));
    p.drawPath(limb({QPointF(tx, ty + 4), QPointF(tx + 2, ty - 40)}, 9));
    for (const QPointF off : {QPointF(0, -62), QPointF(-18, -48), QPointF(18, -50), QPointF(0, -82)})
        p.drawEllipse(QPointF(tx, ty) + off, 24, 20);

    // The young man, small, far below, one hand towards the star.
    Pose pose;
    // Only the raised arm and a slight lean differ from the standing pose. The right hand at -104
    // is above the crown of his head, which makes the reach readable at this small size.
    pose.head = {-3, -91};
    pose.neck = {-1, -80};
    pose.elbowR = {10, -90};
    pose.handR = {20, -104};
    pose.elbowL = {-8, -63};
    pose.handL = {-9, -47};
    pose.footL = {-8, 0};
    pose.footR = {8, 0};
    const double hx = W * 0.30;
    const QPointF feet(hx, groundAt(front, hx) + 3);
    pose.scarf = {-1, 0.25};
    drawHero(p, placed(feet, 1.05), pose, hex(0x080a22), hex(0x7a82c8, 120), 3);
    // The painter must be finished before paperTop() changes the pixels behind its back. The paper
    // comes last on purpose, so that it covers whatever was painted within the band.
    p.end();
    paperTop(img, 0x50415030ull, kPaperTop, kPaperBottom);
    return img;
}

QImage open1()
{
    Rng rng(0x4f50454e31ull);
    QImage img = openingSky();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    starField(p, rng, 320, QRectF(0, H * kTextBand, W, H * 0.6), [](QPointF c) { return belowBand(c, H * 0.56); });
    const QPointF star(W * 0.84, H * 0.54);
    brightStar(p, star, 9, hex(0xffe7a0));

    // Home seen from high up: the curve of the world with its thin blue air.
    const QPointF world(W * 0.35, H * 2.05);
    // The centre lies far below the page, at 2.05 of its height, and the radius is 1.12, so the
    // top of the world stands at 0.93 and only a shallow cap is visible.
    const double r = H * 1.12;
    // Painted before the land, which covers all but the outer 9 percent beyond the rim; what
    // remains is the thin layer of air.
    glow(p, world, r * 1.09, hex(0x6fa0ff, 150));
    QRadialGradient land(world, r);
    land.setColorAt(0.9, hex(0x1a2458));
    land.setColorAt(0.985, hex(0x2c4a8a));
    land.setColorAt(1.0, hex(0x8ab4f0));
    p.setPen(Qt::NoPen);
    p.setBrush(land);
    p.drawEllipse(world, r, r);
    // Town lights on the world.
    Rng lights(0x4c49474854ull);
    for (int i = 0; i < 40; ++i) {
        // -90 is straight up from the world's centre, so this range spreads the lights along the
        // visible cap, a little more to the left. They lie 12 to 60 pixels inside the rim.
        const double a = lights.uniform(-118, -70) * kPi / 180.0;
        const double d = r - lights.uniform(12, 60);
        const QPointF c(world.x() + d * std::cos(a), world.y() + d * std::sin(a));
        glow(p, c, 7, hex(0xffd27a, 150));
        p.setBrush(hex(0xffe6a8));
        p.drawEllipse(c, 1.6, 1.6);
    }

    // The climb: a trail of sparks from the world to the hero.
    const QPointF hero(W * 0.50, H * 0.71);
    Rng sparks(0x535041524bull);
    for (int i = 0; i < 34; ++i) {
        const double k = i / 33.0;
        const QPointF from(W * 0.22, H * 0.96);
        const double jx = sparks.uniform(-12, 12), jy = sparks.uniform(-8, 8);
        const QPointF c(from.x() + (hero.x() - 30 - from.x()) * k + jx,
                        from.y() + (hero.y() + 60 - from.y()) * std::pow(k, 0.7) + jy);
        p.setBrush(withAlpha(hex(0xfff0c0), 0.2 + 0.7 * k));
        p.drawEllipse(c, 1.5 + 3 * k, 1.5 + 3 * k);
    }
    flyingHero(p, hero, 1.5, 38, 24);
    p.end();
    paperTop(img, 0x50415031ull, kPaperTop, kPaperBottom);
    return img;
}

QImage endingSky()
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    fillVertical(p, QRectF(0, 0, W, H),
                 {{0.0, 0x5a4a80}, {0.42, 0x5a4a80}, {0.55, 0x262a5c}, {0.8, 0x151a44}, {1.0, 0x12163c}});
    return img;
}

QImage end0()
{
    Rng rng(0x454e4430ull);
    QImage img = endingSky();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    starField(p, rng, 160, QRectF(0, H * kTextBand, W, H * 0.45), [](QPointF c) { return belowBand(c, H * 0.6) * 0.8; });

    // Home, far off: a small blue world low in the black sky.
    const QPointF home(W * 0.80, H * 0.55);
    glow(p, home, 70, hex(0x7aa8ff, 120));
    QRadialGradient ball(home + QPointF(-8, -8), 30);
    ball.setColorAt(0.0, hex(0x9ac4ff));
    ball.setColorAt(0.7, hex(0x3a6ac0));
    ball.setColorAt(1.0, hex(0x1c3470));
    p.setPen(Qt::NoPen);
    p.setBrush(ball);
    p.drawEllipse(home, 24, 24);

    // Dust hanging over the horizon, then the bare dunes.
    glow(p, QPointF(W * 0.5, H * 0.78), W * 0.6, hex(0xb09a80, 90));
    p.setBrush(hex(0x6e6354));
    p.drawPath(hills(rng, H * 0.76, 30));
    const QPainterPath mid = hills(rng, H * 0.83, 26);
    QLinearGradient sand(0, H * 0.76, 0, H);
    sand.setColorAt(0.0, hex(0x8e7e64));
    sand.setColorAt(1.0, hex(0x4a4034));
    p.setBrush(sand);
    p.drawPath(mid);
    const QPainterPath front = hills(rng, H * 0.92, 18);
    QLinearGradient near(0, H * 0.86, 0, H);
    near.setColorAt(0.0, hex(0x7a6c56));
    near.setColorAt(1.0, hex(0x3c342a));
    p.setBrush(near);
    p.drawPath(front);

    // Bare rocks on the far dunes.
    Rng rocks(0x524f434bull);
    for (int i = 0; i < 5; ++i) {
        const double x = rocks.uniform(60, W - 60);
        const double base = groundAt(mid, x) + 6;
        const double h = rocks.uniform(24, 60), w = rocks.uniform(30, 70);
        QPainterPath rock(QPointF(x - w / 2, base));
        rock.lineTo(x - w * 0.3, base - h * 0.7);
        rock.lineTo(x - w * 0.05, base - h);
        rock.lineTo(x + w * 0.25, base - h * 0.8);
        rock.lineTo(x + w / 2, base);
        rock.closeSubpath();
        p.setBrush(hex(0x3e352c));
        p.drawPath(rock);
        QPainterPath lit(QPointF(x - w * 0.05, base - h));
        lit.lineTo(x + w * 0.25, base - h * 0.8);
        lit.lineTo(x + w / 2, base);
        lit.lineTo(x + w * 0.1, base);
        lit.closeSubpath();
        p.setBrush(hex(0x5c5044));
        p.drawPath(lit);
    }

    // Craters and stones: nothing grows here.
    Rng ground(0x43524154ull);
    for (int i = 0; i < 9; ++i) {
        const double x = ground.uniform(40, W - 40);
        const double y = groundAt(front, x) + ground.uniform(20, 60);
        const double rr = ground.uniform(14, 34);
        p.setBrush(hex(0x3a3128, 160));
        p.drawEllipse(QPointF(x, y), rr, rr * 0.32);
        p.setBrush(hex(0x9a8a70, 110));
        p.drawEllipse(QPointF(x, y - rr * 0.22), rr * 0.9, rr * 0.12);
    }
    for (int i = 0; i < 14; ++i) {
        const double x = ground.uniform(20, W - 20);
        const double y = groundAt(mid, x) + ground.uniform(6, 40);
        const double rr = ground.uniform(4, 11);
        p.setBrush(hex(0x2e2720));
        p.drawEllipse(QPointF(x, y), rr, rr * 0.6);
    }

    // Dry cracks in the near sand.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 7; ++i) {
        double x = ground.uniform(30, W - 30);
        double y = groundAt(front, x) + ground.uniform(40, 110);
        QPainterPath crack(QPointF(x, y));
        for (int k = 0; k < 4; ++k) {
            x += ground.uniform(14, 34);
            y += ground.uniform(-6, 6);
            crack.lineTo(x, y);
        }
        p.setPen(QPen(hex(0x2e261e, 150), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(crack);
    }
    p.setPen(Qt::NoPen);

    // The hero, standing still, head bowed; his wings dropped in the sand.
    const double hx = W * 0.40;
    const double gy = groundAt(front, hx) + 4;
    const QTransform flat = QTransform().translate(hx + 40, gy + 14).scale(1.0, 0.42);
    waxWing(p, flat, QPointF(0, 0), 6, 60, 170, true, kDullWax);
    const QTransform flat2 = QTransform().translate(hx - 30, gy + 26).scale(1.0, 0.38);
    waxWing(p, flat2, QPointF(0, 0), 168, 60, 150, false, kDullWax);
    // Loose feathers blown over the sand.
    Rng loose(0x4645415448ull);
    for (int i = 0; i < 6; ++i) {
        const double x = hx + loose.uniform(-260, 320);
        const double y = groundAt(front, x) + loose.uniform(30, 80);
        const QTransform ft = QTransform().translate(x, y).scale(1.0, 0.45);
        const double angle = loose.uniform(0, 360);
        waxWing(p, ft, QPointF(0, 0), angle, 0, loose.uniform(28, 44), true, kDullWax);
    }

    Pose pose;
    pose.head = {4, -87};
    pose.neck = {1, -78};
    pose.hip = {0, -46};
    pose.elbowL = {-5, -60};
    pose.handL = {-3, -44};
    pose.elbowR = {6, -60};
    pose.handR = {8, -44};
    pose.scarf = {-0.5, 1};
    drawHero(p, placed(QPointF(hx, gy), 1.6), pose, hex(0x14121e), hex(0xc0a888, 130), 2);
    p.end();
    paperTop(img, 0x50414530ull, kNightTop, kNightBottom, kNightBand);
    return img;
}

QImage end1()
{
    Rng rng(0x454e4431ull);
    QImage img = endingSky();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    starField(p, rng, 420, QRectF(0, H * kTextBand, W, H * 0.55), [](QPointF c) { return belowBand(c, H * 0.55); });

    // The star again, far away and as lovely as ever: soft rings of colour
    // and long twinkling rays.
    const QPointF star(W * 0.64, H * 0.60);
    glow(p, star, 190, hex(0xb8a0ff, 110));
    glow(p, star, 110, hex(0xffc8e8, 120));
    brightStar(p, star, 14, hex(0xfff0b0));
    brightStar(p, star, 7, hex(0xfff0b0), 22.5);
    // A few little sparkles around it.
    Rng twinkle(0x5457494eull);
    for (int i = 0; i < 10; ++i) {
        const double a = twinkle.uniform(0, 360);
        const double d = twinkle.uniform(60, 170);
        const QPointF c = star + polar(a, d);
        const double s = twinkle.uniform(1.8, 3.6);
        ray(p, c, 0, s * 5, s * 0.4, hex(0xfffbe8, 220));
        ray(p, c, 90, s * 5, s * 0.4, hex(0xfffbe8, 220));
    }
    // A falling star.
    QLinearGradient tail(W * 0.16, H * 0.50, W * 0.30, H * 0.58);
    tail.setColorAt(0.0, hex(0xffffff, 0));
    tail.setColorAt(1.0, hex(0xffffff, 220));
    p.setPen(QPen(QBrush(tail), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(W * 0.16, H * 0.50), QPointF(W * 0.30, H * 0.58));
    p.setPen(Qt::NoPen);

    // The edge of the desert star, with the hero sitting on it, looking
    // back at the star he longed for.
    p.setBrush(hex(0x3a3040));
    p.drawPath(hills(rng, H * 0.90, 16));
    const QPainterPath front = hills(rng, H * 0.95, 22);
    p.setBrush(hex(0x1e1a28));
    p.drawPath(front);

    Pose sit;
    sit.head = {0, -60};
    sit.neck = {-2, -50};
    sit.hip = {-6, -20};
    sit.kneeL = {12, -34};
    sit.footL = {22, -4};
    sit.kneeR = {14, -30};
    sit.footR = {24, -2};
    sit.elbowL = {8, -36};
    sit.handL = {14, -32};
    sit.elbowR = {10, -34};
    sit.handR = {16, -30};
    const double hx = W * 0.24;
    const double gy = groundAt(front, hx) + 2;
    const QTransform flat = QTransform().translate(hx - 16, gy + 8).scale(1.0, 0.3);
    waxWing(p, flat, QPointF(0, 0), 178, 50, 90, false, kDullWax);
    sit.scarf = {-1, 0.3};
    drawHero(p, placed(QPointF(hx, gy), 1.8), sit, hex(0x0e0c18), hex(0xb8a8e0, 120), 2);
    p.end();
    paperTop(img, 0x50414531ull, kNightTop, kNightBottom, kNightBand);
    return img;
}

} // namespace

// Every call paints all the pages afresh. The names are the files make_assets writes, and
// pictureWords() looks up its descriptions by the same names, so a new or renamed page must be
// entered there too.
std::vector<Page> drawAll()
{
    std::vector<Page> out;
    saveTo(out, "stt.bmp", titlePage());
    saveTo(out, "open0.bmp", open0());
    saveTo(out, "open1.bmp", open1());
    saveTo(out, "end0.bmp", end0());
    saveTo(out, "end1.bmp", end1());
    return out;
}

// The second family is a fallback for the first; make_assets checks that the font really found is
// one of the two. The size is in pixels, so the lettering does not depend on the screen's
// resolution.
QFont titleFont()
{
    QFont font;
    font.setFamilies({"IPAPGothic", "IPAGothic"});
    font.setPixelSize(168);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    return font;
}

QString titleText()
{
    return QString::fromUtf8("ホシワタリ");
}

// Centres the title by its measured width. Measuring needs the font system, so a QGuiApplication
// must exist before this is called.
QPointF titleBaseline()
{
    const double tw = QFontMetricsF(titleFont()).horizontalAdvance(titleText());
    return QPointF((W - tw) / 2, H * 0.40);
}

// Given as an outline and not as drawn text, so that the title page can use the same shape for the
// blurred halo and for the gold letters with their dark edge.
QPainterPath titleLettering()
{
    QPainterPath text;
    text.addText(titleBaseline(), titleFont(), titleText());
    return text;
}


} // namespace pages
