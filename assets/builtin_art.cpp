#include "assets/builtin_art.h"

#include <QHash>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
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

// The hero seen from the front on a 100 x 100 field: a small figure whose
// arms carry two fans of feathers, raised or lowered.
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

QImage wingPicture(int frame)
{
    QImage img(kWingSize, kWingSize, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(wingedFigure(frame == 0));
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
