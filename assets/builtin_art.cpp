// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "assets/builtin_art.h"

#include <QHash>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QPolygonF>
#include <QPixmap>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace art {
namespace {

constexpr int kWingSize = 100;
constexpr int kIndexedIconSize = 32;
constexpr int kIconSizes[] = {32, 48, 64, 128, 256};

// One feather: a slim leaf from the shoulder out to its tip.
QPainterPath feather(QPointF root, double angleDeg, double length, double width)
{
    const double a = angleDeg * std::numbers::pi / 180.0;
    const QPointF dir(std::cos(a), std::sin(a));
    const QPointF side(-dir.y(), dir.x());
    const QPointF tip = root + dir * length;
    const QPointF mid = root + dir * (length * 0.55);
    QPainterPath path(root);
    path.quadTo(mid + side * width, tip);
    path.quadTo(mid - side * width, root);
    path.closeSubpath();
    return path;
}

// The icon's hero, seen from the front on a 100 x 100 field: a small figure
// whose arms carry two fans of feathers, raised or lowered. The icon shows
// him square and tiny, where this plain shape reads best.
QPainterPath wingedFigure(bool wingsUp)
{
    // The parts are joined one by one: each is a plain closed outline, and
    // the union does not care which way round each of them runs.
    QPainterPath figure;
    auto add = [&figure](const QPainterPath &part) { figure = figure.united(part); };
    auto ellipse = [](QPointF c, double r) {
        QPainterPath e;
        e.addEllipse(c, r, r);
        return e;
    };
    auto rounded = [](QRectF r, double radius) {
        QPainterPath e;
        e.addRoundedRect(r, radius, radius);
        return e;
    };

    // Head, body and legs.
    add(ellipse(QPointF(50, 21), 7.5));
    add(rounded(QRectF(47.5, 26, 5, 10), 2));
    QPainterPath body;
    body.moveTo(44, 34);
    body.lineTo(56, 34);
    body.lineTo(58, 62);
    body.lineTo(42, 62);
    body.closeSubpath();
    add(body);
    add(rounded(QRectF(43, 58, 6, 30), 3));
    add(rounded(QRectF(51, 58, 6, 30), 3));

    // Each wing is a fan of five feathers. The leading feather is the
    // longest; the ones nearer the body get shorter.
    const double lengths[] = {37, 38, 35, 30, 24};
    const double upAngles[] = {-78, -58, -40, -22, -6};
    const double downAngles[] = {6, 24, 42, 60, 78};
    const double *angles = wingsUp ? upAngles : downAngles;
    for (int side = 0; side < 2; ++side) {
        const bool right = side == 1;
        const QPointF shoulder(right ? 56.5 : 43.5, 37);
        for (int i = 0; i < 5; ++i) {
            const double a = right ? angles[i] : 180.0 - angles[i];
            add(feather(shoulder, a, lengths[i], 4.6));
        }
        // The arm under the feathers, joining them at the shoulder.
        add(ellipse(shoulder, 5));
    }
    return figure;
}

// The hero in flight as the game shows him: his box is 10 x 30 units at the
// start of a flight and grows to at most 34 x 54, so the picture is seen
// from about a third as wide as high up to two thirds. He is drawn on a
// field of the shape in between, 45 wide and 100 high, and that field is
// spread over the square picture; the game's stretch gives him his shape
// back.
constexpr double kFieldWidth = 45;
constexpr double kFieldHeight = 100;

// Two colours only: a part is told from the one behind it by a black gap
// round its edge.
void cutOut(QPainter &p, const QPainterPath &part, double gap)
{
    p.setPen(QPen(Qt::black, 2 * gap, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::black);
    p.drawPath(part);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(part);
}

QPointF heading(double angleDeg)
{
    const double a = angleDeg * std::numbers::pi / 180.0;
    return {std::cos(a), std::sin(a)};
}

// A broad feather with a rounded tip, from `root` along `angleDeg`.
QPainterPath broadFeather(QPointF root, double angleDeg, double length, double width)
{
    const QPointF d = heading(angleDeg);
    const QPointF s(-d.y(), d.x());
    const QPointF tip = root + d * length;
    QPainterPath f(root + s * (width * 0.3));
    f.cubicTo(root + d * (length * 0.4) + s * width, tip - d * (length * 0.2) + s * width, tip);
    f.cubicTo(tip - d * (length * 0.2) - s * width, root + d * (length * 0.4) - s * width, root - s * (width * 0.3));
    f.closeSubpath();
    return f;
}

// A wing of wax, as in the story pictures: a fan of long flight feathers,
// the leading one longest, under a shorter fan that hides their roots.
// The fan opens from `leading` to `trailing`, in degrees clockwise from
// pointing right.
void waxWing(QPainter &p, QPointF root, double leading, double trailing, double length)
{
    constexpr int kFeathers = 4;
    for (int i = kFeathers - 1; i >= 0; --i) {
        const double k = double(i) / (kFeathers - 1);
        const double angle = leading + (trailing - leading) * k;
        cutOut(p, broadFeather(root, angle, length * (1.0 - 0.5 * k), 3.8), 0.8);
    }
    // The short feathers make one mass with a scalloped edge: more cuts
    // would only blur once the picture is squeezed into the hero's box.
    constexpr int kCoverts = 3;
    QPainterPath coverts;
    for (int i = 0; i < kCoverts; ++i) {
        const double k = double(i) / (kCoverts - 1);
        const double angle = leading + (trailing - leading) * k;
        coverts = coverts.united(broadFeather(root, angle, length * 0.38 * (1.0 - 0.3 * k), 3.6));
    }
    cutOut(p, coverts, 0.8);
}

// A ribbon along a curve from `from` through the two controls to `to`,
// tapering from `width` to two fifths of it, so that it reads as cloth in the
// wind rather than as a limb.
QPainterPath ribbon(QPointF from, QPointF c1, QPointF c2, QPointF to, double width)
{
    QPainterPath spine(from);
    spine.cubicTo(c1, c2, to);
    constexpr int kSteps = 16;
    QPolygonF left, right;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = double(i) / kSteps;
        const QPointF pt = spine.pointAtPercent(t);
        const QPointF d = heading(-spine.angleAtPercent(t));
        const double half = width * (1.0 - 0.6 * t) / 2;
        left << pt + QPointF(-d.y(), d.x()) * half;
        right.prepend(pt - QPointF(-d.y(), d.x()) * half);
    }
    QPainterPath band;
    band.addPolygon(left + right);
    band.closeSubpath();
    return band;
}

// The hero climbing towards his star, seen from behind as in the story:
// the body leans into the flight (his head ahead, up and to the right), the
// scarf streams back from his neck, the legs trail. Wings up in the one
// frame, down in the other.
void paintClimbingHero(QPainter &p, bool wingsUp)
{
    constexpr double kLean = 12; // degrees clockwise from upright
    const QPointF hip(22, 60);
    QTransform lean;
    lean.translate(hip.x(), hip.y());
    lean.rotate(kLean);
    lean.translate(-hip.x(), -hip.y());
    auto at = [&](double u, double v) { return lean.map(QPointF(u, v)); };

    const QPointF shoulderL = at(18.5, 39), shoulderR = at(26.5, 39);
    struct WingPose {
        double leading, trailing, length;
    };
    const WingPose left = wingsUp ? WingPose{-112, -155, 40} : WingPose{112, 152, 42};
    const WingPose right = wingsUp ? WingPose{-78, -40, 32} : WingPose{78, 46, 34};
    waxWing(p, shoulderL, left.leading, left.trailing, left.length);
    waxWing(p, shoulderR, right.leading, right.trailing, right.length);

    const double rim = 0.9;
    // His arms hold the wings along their leading edge.
    auto arm = [&](QPointF shoulder, const WingPose &wing) {
        const QPointF d = heading(wing.leading + (wing.trailing - wing.leading) * 0.12);
        cutOut(p, roundStroke({shoulder, shoulder + d * (wing.length * 0.42)}, 2.8), rim);
    };
    arm(shoulderL, left);
    arm(shoulderR, right);
    // Legs, trailing; the right knee a little bent.
    cutOut(p, roundStroke({at(20, 55), at(19.5, 75), at(19, 95)}, 4.6), rim);
    cutOut(p, roundStroke({at(25, 55), at(27, 73), at(26, 90)}, 4.6), rim);

    // The tunic, wider at the hem.
    QPainterPath tunic;
    tunic.moveTo(at(18.5, 37));
    tunic.quadTo(at(22.5, 34), at(26.5, 37));
    tunic.quadTo(at(26, 47), at(27.5, 57));
    tunic.quadTo(at(22.5, 59.5), at(17.5, 57));
    tunic.quadTo(at(19, 47), at(18.5, 37));
    tunic.closeSubpath();
    cutOut(p, tunic, rim);

    // The head with the tuft of hair the wind lifts at its back.
    QPainterPath head;
    head.addEllipse(at(22.5, 25), 4.8, 5.6);
    QPainterPath tuft;
    tuft.addEllipse(at(19, 22.5), 3.4, 2.8);
    cutOut(p, head.united(tuft), 1.2);

    // The ends of the scarf, blown back over him by the climb. They whip about
    // between the frames, always into the space the wings leave free.
    const QPointF knot = at(19.5, 34);
    auto scarfEnd = [&](QPointF c1, QPointF c2, QPointF to, double width) {
        cutOut(p, ribbon(knot, knot + c1, knot + c2, knot + to, width), rim);
    };
    if (wingsUp) {
        scarfEnd({-4, 1}, {-6, 10}, {-14, 15}, 5.0);
        scarfEnd({-2, 4}, {-2, 12}, {-8, 21}, 4.2);
    } else {
        scarfEnd({-5, 3}, {-8, -4}, {-16, -3}, 5.0);
        scarfEnd({-4, 5}, {-8, 3}, {-13, 7}, 4.2);
    }

    // The scarf's band round the neck, over everything.
    cutOut(p, roundStroke({at(18.5, 33.5), at(26.5, 33.5)}, 3.4), rim);
}

// Night-blue ground, a golden star and the hero flying up to it.
void paintIcon(QPainter &p, int size)
{
    const double s = size;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    QLinearGradient sky(0, 0, 0, s);
    sky.setColorAt(0.0, QColor(0x34, 0x3c, 0x8c));
    sky.setColorAt(1.0, QColor(0x0e, 0x12, 0x3c));
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);

    // A few far stars, only where there are pixels enough to show them.
    if (size >= 48) {
        const QPointF far[] = {{0.16, 0.18}, {0.30, 0.40}, {0.86, 0.70}, {0.72, 0.88}, {0.12, 0.55}};
        p.setBrush(QColor(0xff, 0xf8, 0xe0, 200));
        for (const QPointF &f : far)
            p.drawEllipse(QPointF(f.x() * s, f.y() * s), s * 0.014, s * 0.014);
    }

    // The star: a soft halo and a five-pointed body.
    const QPointF c(s * 0.66, s * 0.33);
    QRadialGradient halo(c, s * 0.34);
    halo.setColorAt(0.0, QColor(0xff, 0xe6, 0x90, 150));
    halo.setColorAt(1.0, QColor(0xff, 0xe6, 0x90, 0));
    p.setBrush(halo);
    p.drawEllipse(c, s * 0.34, s * 0.34);

    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? s * 0.25 : s * 0.105;
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    QRadialGradient gold(c, s * 0.25);
    gold.setColorAt(0.0, QColor(0xff, 0xfb, 0xe8));
    gold.setColorAt(1.0, QColor(0xff, 0xc8, 0x40));
    p.setBrush(gold);
    p.drawPath(star);

    // The hero, wings up, climbing towards the star from the lower left.
    QTransform t;
    t.translate(s * 0.31, s * 0.69);
    t.rotate(28);
    t.scale(s * 0.0058, s * 0.0058);
    t.translate(-50, -50);
    p.setBrush(QColor(0xff, 0xf6, 0xde));
    p.drawPath(t.map(wingedFigure(true)));
}

// An exact palette when the picture has few colours; otherwise the channels
// are rounded ever more coarsely until 256 entries suffice.
QImage toIndexed8(const QImage &argb)
{
    const QImage src = argb.convertToFormat(QImage::Format_ARGB32);
    for (int shift = 0; shift < 8; ++shift) {
        // Keeps the top bits of each channel, spread again over 0..255 so
        // that black, white and full opacity stay exact.
        const int top = 255 >> shift;
        auto ch = [&](int v) { return ((v >> shift) * 255 + top / 2) / top; };
        auto round = [&](QRgb c) {
            if (qAlpha(c) == 0)
                return QRgb(0);
            return qRgba(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)), ch(qAlpha(c)));
        };
        QHash<QRgb, int> index;
        QList<QRgb> table;
        bool fits = true;
        for (int y = 0; y < src.height() && fits; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                const QRgb c = round(line[x]);
                if (!index.contains(c)) {
                    if (table.size() == 256) {
                        fits = false;
                        break;
                    }
                    index.insert(c, int(table.size()));
                    table.append(c);
                }
            }
        }
        if (!fits)
            continue;
        QImage out(src.size(), QImage::Format_Indexed8);
        out.setColorTable(table);
        for (int y = 0; y < src.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            uchar *dst = out.scanLine(y);
            for (int x = 0; x < src.width(); ++x)
                dst[x] = uchar(index.value(round(line[x])));
        }
        return out;
    }
    return src.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

} // namespace

QPainterPath roundStroke(std::initializer_list<QPointF> points, double width)
{
    QPainterPath line;
    bool first = true;
    for (const QPointF &pt : points) {
        if (first)
            line.moveTo(pt);
        else
            line.lineTo(pt);
        first = false;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

QImage wingPicture(int frame)
{
    QImage img(kWingSize, kWingSize, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(QTransform::fromScale(kWingSize / kFieldWidth, kWingSize / kFieldHeight));
    paintClimbingHero(p, frame == 0);
    p.end();
    return img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
}

QImage iconImage(int size)
{
    if (size <= 0)
        return {};
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintIcon(p, size);
    p.end();
    if (size == kIndexedIconSize)
        return toIndexed8(img);
    return img.convertToFormat(QImage::Format_ARGB32);
}

QIcon windowIcon()
{
    QIcon icon;
    for (int size : kIconSizes)
        icon.addPixmap(QPixmap::fromImage(iconImage(size)));
    return icon;
}

void paintIconOn(QPainter &p, int size)
{
    paintIcon(p, size);
}

} // namespace art
