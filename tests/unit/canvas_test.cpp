// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The canvas: painting in stacking order on the logical grid, the stars'
// raster mix, the routing of presses to clicks and MouseDown, and the
// switch keys that press as the mouse does.

#include "media/star_palette.h"
#include "platform/window/canvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QStyleHints>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>

using platform::Canvas;
using platform::Image;
using platform::Label;
using platform::Shape;

namespace {

QImage solid(QColor c, QSize size = {4, 4})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

QColor at(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y);
}

// A flight's layers: a graded picture over the whole window, one star, and
// a white label over the whole window with its text at the top left.
struct LayeredScene {
    LayeredScene(QColor starColour, QRectF starBox, const QString& text)
    {
        QImage graded(QSize(8, 8), QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                graded.setPixelColor(x, y, QColor(x * 30, 100, y * 30));
        back.setPicture(graded);
        back.move(0, 0, 100, 100);
        star.setFillColor(starColour);
        star.move(float(starBox.left()), float(starBox.top()), float(starBox.width()), float(starBox.height()));
        label.move(0, 0, 100, 100);
        label.setTextColor(Qt::white);
        label.setFontPointSize(13);
        label.setAlignment(Label::Align::Left);
        label.setText(text);
        canvas.add(back);
        canvas.add(star);
        canvas.add(label);
    }
    Canvas canvas;
    Image back;
    Shape star;
    Label label;
};

} // namespace

TEST(CanvasPaint, StretchesPicturesOverTheirBoxOnTheLogicalGrid)
{
    Canvas canvas;
    Image back, hero;
    back.setPicture(solid(Qt::blue));
    back.move(0, 0, 100, 100);
    hero.setPicture(solid(Qt::white));
    hero.move(0, 50, 10, 30);
    canvas.add(back);
    canvas.add(hero);
    // Not square: a horizontal unit is wider than a vertical one.
    const QImage out = canvas.render(QSize(400, 200));
    EXPECT_EQ(at(out, 399, 0), QColor(Qt::blue));
    EXPECT_EQ(at(out, 2, 101), QColor(Qt::white));
    EXPECT_EQ(at(out, 38, 158), QColor(Qt::white));
    EXPECT_EQ(at(out, 41, 101), QColor(Qt::blue)) << "10 units of 400 px are 40 px";
    EXPECT_EQ(at(out, 2, 161), QColor(Qt::blue)) << "30 units of 200 px are 60 px";
    hero.hide();
    EXPECT_EQ(at(canvas.render(QSize(400, 200)), 2, 101), QColor(Qt::blue));
}

TEST(CanvasPaint, LaterControlsPaintInFrontAndStackingCanChange)
{
    Canvas canvas;
    Image a, b;
    a.setPicture(solid(Qt::red));
    b.setPicture(solid(Qt::green));
    a.move(0, 0, 100, 100);
    b.move(0, 0, 100, 100);
    canvas.add(a);
    canvas.add(b);
    EXPECT_EQ(at(canvas.render({50, 50}), 25, 25), QColor(Qt::green));
    canvas.bringToFront(a);
    EXPECT_EQ(at(canvas.render({50, 50}), 25, 25), QColor(Qt::red));
    canvas.sendToBack(a);
    EXPECT_EQ(at(canvas.render({50, 50}), 25, 25), QColor(Qt::green));
    // Placed just behind another: under it, still over what lay behind it.
    Image c;
    c.setPicture(solid(Qt::blue));
    c.move(0, 0, 100, 100);
    canvas.add(c);
    EXPECT_EQ(at(canvas.render({50, 50}), 25, 25), QColor(Qt::blue));
    canvas.placeBehind(c, b);
    EXPECT_EQ(at(canvas.render({50, 50}), 25, 25), QColor(Qt::green));
    EXPECT_EQ(canvas.stacking(), (std::vector<platform::Control*>{&a, &c, &b}));
    canvas.placeBehind(b, a);
    EXPECT_EQ(canvas.stacking(), (std::vector<platform::Control*>{&b, &a, &c}));
}

TEST(CanvasPaint, StarOverBlackShowsTheComplementOfEveryPaletteColour)
{
    Canvas canvas;
    Shape star;
    star.move(10, 10, 80, 80);
    canvas.add(star);
    for (const QColor& c : kStarPalette) {
        star.setFillColor(c);
        const QImage out = canvas.render({100, 100});
        EXPECT_EQ(at(out, 50, 50), QColor(255 - c.red(), 255 - c.green(), 255 - c.blue())) << c.name().toStdString();
        EXPECT_EQ(at(out, 11, 11), QColor(Qt::black)) << "the box's corner lies outside the disc";
    }
}

TEST(CanvasPaint, StarOverAPictureShowsNotColourOrPixel)
{
    Canvas canvas;
    Image back;
    back.setPicture(solid(QColor(0x30, 0x0f, 0xc0)));
    back.move(0, 0, 100, 100);
    Shape star;
    star.setFillColor(QColor(0x81, 0x80, 0x00));
    star.move(0, 0, 100, 100);
    canvas.add(back);
    canvas.add(star);
    const QImage out = canvas.render({100, 100});
    EXPECT_EQ(at(out, 50, 50), QColor(~(0x81 | 0x30) & 0xff, ~(0x80 | 0x0f) & 0xff, ~(0x00 | 0xc0) & 0xff));
}

TEST(CanvasPaint, StarDiscIsTheLargestCircleCentredInItsBox)
{
    struct Case { float w, h; bool paints; };
    for (Case c : {Case{40, 10, true}, Case{10, 40, true}, Case{0, 20, false}, Case{20, 0, false}}) {
        Canvas canvas;
        Shape star;
        star.setFillColor(Qt::black);   // shows white over black
        star.move(10, 10, c.w, c.h);
        canvas.add(star);
        const QImage out = canvas.render({100, 100});
        int lit = 0, minX = 100, maxX = -1, minY = 100, maxY = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (out.pixelColor(x, y) == QColor(Qt::white)) {
                    ++lit;
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        if (!c.paints) {
            EXPECT_EQ(lit, 0);
            continue;
        }
        EXPECT_NEAR(maxX - minX + 1, 10, 1);
        EXPECT_NEAR(maxY - minY + 1, 10, 1);
        EXPECT_NEAR((minX + maxX) / 2.0, 10 + c.w / 2, 1);
        EXPECT_NEAR((minY + maxY) / 2.0, 10 + c.h / 2, 1);
        EXPECT_NEAR(lit, 3.14159 * 25, 12) << "a filled disc";
    }
}

TEST(CanvasPaint, LabelTextIsDrawnFromTheTopLeftOrCentred)
{
    Canvas canvas;
    Label label;
    label.move(0, 0, 100, 100);
    label.setTextColor(Qt::white);
    label.setFontPointSize(13);
    label.setText(QStringLiteral("12"));
    canvas.add(label);
    auto litColumns = [&] {
        const QImage out = canvas.render({300, 300});
        int minX = 300, maxX = -1, maxY = -1;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                if (qGray(out.pixel(x, y)) > 128)
                    minX = std::min(minX, x), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        return std::tuple{minX, maxX, maxY};
    };
    label.setAlignment(Label::Align::Left);
    auto [l0, l1, lBottom] = litColumns();
    EXPECT_LT(l0, 5);
    EXPECT_LT(lBottom, 40) << "text starts at the top";
    label.setAlignment(Label::Align::Centre);
    auto [c0, c1, cBottom] = litColumns();
    EXPECT_NEAR((c0 + c1) / 2.0, 150, 3);
    // A leading CR LF is one empty line: the text moves down.
    label.setText(QStringLiteral("\r\n12"));
    auto [d0, d1, dBottom] = litColumns();
    EXPECT_GT(dBottom, cBottom + 10);
    EXPECT_LT(dBottom, cBottom + 40);
}

namespace {

struct Routing : ::testing::Test {
    void SetUp() override
    {
        canvas.resize(200, 200);
        canvas.add(back);
        canvas.add(star);
        canvas.add(hero);
        back.move(0, 0, 100, 50);
        star.move(0, 50, 100, 50);
        hero.move(40, 40, 20, 20);
        back.onClick = [this] { clicks.push_back("back"); };
        hero.onClick = [this] { clicks.push_back("hero"); };
        canvas.onMouseDown = [this](Qt::MouseButton b) { downs.push_back(b); };
    }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(&canvas, b, {}, p); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(&canvas, b, {}, p); }
    void click(QPoint p, Qt::MouseButton b = Qt::LeftButton) { press(p, b), release(p, b); }

    Canvas canvas;
    Image back, hero;
    Shape star;
    std::vector<std::string> clicks;
    std::vector<Qt::MouseButton> downs;
};

} // namespace

TEST_F(Routing, ClickGoesToTheTopmostVisibleControl)
{
    click({100, 100});   // hero over back
    click({10, 10});
    EXPECT_EQ(clicks, (std::vector<std::string>{"hero", "back"}));
    hero.hide();
    click({100, 90});
    EXPECT_EQ(clicks.back(), "back");
    EXPECT_TRUE(downs.empty());
}

TEST_F(Routing, PressWhereOnlyAShapeOrNothingLiesIsTheWindowsMouseDown)
{
    click({20, 150});   // over the star only
    click({20, 150}, Qt::RightButton);
    EXPECT_EQ(downs, (std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Routing, ClickNeedsALeftPressAndReleaseOverTheSameControl)
{
    click({10, 10}, Qt::RightButton);
    press({100, 100});
    release({10, 10});   // pressed on the hero, released over the back
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(downs.empty());
}

TEST_F(Routing, SecondPressOfADoubleClickGivesNothing)
{
    press({10, 10});
    release({10, 10});
    QTest::mouseDClick(&canvas, Qt::LeftButton, {}, {10, 10});
    release({10, 10});
    // And on the window itself.
    press({20, 150});
    release({20, 150});
    QTest::mouseDClick(&canvas, Qt::LeftButton, {}, {20, 150});
    release({20, 150});
    EXPECT_EQ(clicks, (std::vector<std::string>{"back"}));
    EXPECT_EQ(downs.size(), 1u);
}

TEST(CanvasPaint, APartialRepaintDrawsTheLabelWhereverItTouchesTheText)
{
    Canvas canvas;
    Label label;
    label.move(0, 0, 100, 100);
    label.setTextColor(Qt::white);
    label.setFontPointSize(13);
    label.setAlignment(Label::Align::Left);
    label.setText(QStringLiteral("12"));
    canvas.add(label);
    const QSize size(300, 300);
    canvas.render(size);   // the label learns where its text lies
    auto litIn = [&](const QRect& dirty, const QRect& look) {
        QImage out(size, QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        canvas.paintArea(p, size, QRegion(dirty));
        p.end();
        int lit = 0;
        for (int y = look.top(); y <= look.bottom(); ++y)
            for (int x = look.left(); x <= look.right(); ++x)
                lit += qGray(out.pixel(x, y)) > 128;
        return lit;
    };
    const QRect text(0, 0, 40, 30);
    EXPECT_GT(litIn(QRect(0, 0, 300, 300), text), 10);
    EXPECT_GT(litIn(QRect(5, 5, 10, 10), QRect(5, 5, 10, 10)), 0) << "a corner of the text";
    EXPECT_EQ(litIn(QRect(200, 200, 50, 50), QRect(0, 0, 300, 300)), 0);
    // A new, longer text is drawn in full, not only where the old one lay.
    label.setText(QStringLiteral("12345678901234567890"));
    EXPECT_GT(litIn(QRect(100, 0, 100, 40), QRect(100, 0, 100, 40)), 10);
}

TEST(CanvasPaint, AnAreaOfSeveralRectanglesLooksAsTheWholeFrameThere)
{
    // A star tick repaints a few boxes at once, which the window system
    // hands over as one area of banded rectangles; the paint takes them one
    // by one. Every pixel inside must come out as in a whole frame, the
    // star's raster mix over the picture included, and nothing outside.
    LayeredScene scene(QColor(0, 128, 128), {20, 20, 40, 40}, QStringLiteral("8888"));
    Canvas& canvas = scene.canvas;
    Shape& star = scene.star;
    const QSize size(200, 200);
    const QImage whole = canvas.render(size);

    // Overlapping boxes: the disc and the text each span several bands.
    QRegion area(QRect(0, 0, 30, 20));
    area += QRect(30, 30, 60, 60);
    area += QRect(60, 50, 70, 70);
    area += QRect(10, 100, 20, 15);
    ASSERT_GT(area.rectCount(), 3);
    const QColor untouched(1, 2, 3);
    QImage out(size, QImage::Format_RGB32);
    out.fill(untouched);
    QPainter p(&out);
    canvas.paintArea(p, size, area);
    p.end();

    int inside = 0, differing = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            if (area.contains(QPoint(x, y))) {
                ++inside;
                differing += out.pixel(x, y) != whole.pixel(x, y);
            } else {
                ASSERT_EQ(out.pixelColor(x, y), untouched) << x << "," << y;
            }
        }
    EXPECT_EQ(differing, 0) << "of " << inside << " pixels inside";
    // The disc does reach into the area, in two of its rectangles.
    star.hide();
    const QImage withoutStar = canvas.render(size);
    for (const QPoint pt : {QPoint(70, 45), QPoint(110, 100)}) {
        ASSERT_TRUE(area.contains(pt));
        EXPECT_NE(out.pixel(pt), withoutStar.pixel(pt)) << pt.x() << "," << pt.y();
    }
}

namespace {

// Keeps the areas the window system was asked to repaint.
class PaintRecorder final : public QObject {
public:
    explicit PaintRecorder(QWidget& w) { w.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion painted;
};

} // namespace

TEST(CanvasRepaint, ALabelChangeRepaintsEnoughToLeaveNoOldTextBehind)
{
    // A label lies over the whole window, so a new distance repaints only
    // where the old text was and where the new one lies. Whatever changes,
    // the screen as it was, with the asked-for area painted anew, must be
    // the new frame pixel for pixel.
    struct Case {
        const char* what;
        std::function<void(Label&)> change;
    };
    const std::vector<Case> cases = {
        {"a longer distance", [](Label& l) { l.setText(QStringLiteral("1234567")); }},
        {"a shorter distance", [](Label& l) { l.setText(QStringLiteral("8")); }},
        {"two lines", [](Label& l) { l.setText(QStringLiteral("つ、翼が溶ける\r\nもう一行")); }},
        {"no text", [](Label& l) { l.setText(QString()); }},
        {"text again", [](Label& l) { l.setText(QStringLiteral("29")); }},
        {"another colour", [](Label& l) { l.setTextColor(Qt::red); }},
        {"centred", [](Label& l) { l.setAlignment(Label::Align::Centre); }},
        {"larger type", [](Label& l) { l.setFontPointSize(20); }},
        {"left again", [](Label& l) { l.setAlignment(Label::Align::Left); }},
        {"hidden", [](Label& l) { l.hide(); }},
        {"shown", [](Label& l) { l.show(); }},
        {"moved", [](Label& l) { l.move(30, 40, 70, 60); }},
        {"a long line that wraps", [](Label& l) {
             l.setText(QStringLiteral("ミルテオは星を目指して飛びつづけた、どこまでも高く"));
         }},
    };

    // The star lies under the text: the repaint must mix it in again.
    LayeredScene scene(QColor(128, 0, 128), {0, 0, 30, 30}, QStringLiteral("12"));
    Canvas& canvas = scene.canvas;
    Label& label = scene.label;
    canvas.resize(300, 300);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    QCoreApplication::processEvents();
    PaintRecorder recorder(canvas);
    const QSize size = canvas.size();
    QImage screen = canvas.render(size);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.painted = QRegion();
        c.change(label);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QPainter p(&screen);
        canvas.paintArea(p, size, recorder.painted);
        p.end();
        const QImage expected = canvas.render(size);
        int stale = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                stale += screen.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(stale, 0) << "pixels left from before; repainted " << recorder.painted.boundingRect().width()
                            << " x " << recorder.painted.boundingRect().height();
        screen = expected;
    }
    // And a new distance is cheap: far less than the window.
    recorder.painted = QRegion();
    label.setText(QStringLiteral("30"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QRect r = recorder.painted.boundingRect();
    EXPECT_GT(r.width() * r.height(), 0);
    EXPECT_LT(r.width() * r.height(), size.width() * size.height() / 4);
}

namespace {

// The switch keys over a window laid out as the game's: a label over the
// whole canvas in front, a picture behind it; the test's own clock times
// the presses.
struct SwitchKeys : ::testing::Test {
    void SetUp() override
    {
        canvas.resize(200, 200);
        canvas.add(back);
        canvas.add(label);
        back.move(0, 0, 100, 100);
        label.move(0, 0, 100, 100);
        back.onClick = [this] { clicks.push_back("back"); };
        label.onClick = [this] { clicks.push_back("label"); };
        canvas.onMouseDown = [this](Qt::MouseButton b) { downs.push_back(b); };
        canvas.switchClockMs = [this] { return now; };
    }
    // A key event through Qt's delivery; `repeat` is the auto-repeat flag.
    bool send(QEvent::Type type, int key, Qt::KeyboardModifiers mods = {}, bool repeat = false)
    {
        QKeyEvent e(type, key, mods, QString(), repeat);
        QApplication::sendEvent(&canvas, &e);
        return e.isAccepted();
    }
    void tap(int key, int afterMs)
    {
        now += afterMs;
        send(QEvent::KeyPress, key);
        send(QEvent::KeyRelease, key);
    }
    static int doubleClickMs() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

    Canvas canvas;
    Image back;
    Label label;
    qint64 now = 100000;
    std::vector<std::string> clicks;
    std::vector<Qt::MouseButton> downs;
};

} // namespace

TEST_F(SwitchKeys, SpaceReturnAndEnterClickTheTopmostControlInTheMiddle)
{
    for (int key : {int(Qt::Key_Space), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        now += 1000;
        QTest::keyClick(&canvas, Qt::Key(key));
    }
    EXPECT_EQ(clicks, (std::vector<std::string>(3, "label")));
    // With the label hidden, the picture is the topmost control there.
    label.hide();
    tap(Qt::Key_Space, 1000);
    EXPECT_EQ(clicks.back(), "back");
    EXPECT_TRUE(downs.empty());
}

TEST_F(SwitchKeys, WhereNoControlLiesTheKeyIsTheWindowsMouseDown)
{
    label.hide();
    back.move(0, 0, 40, 40);   // away from the middle
    tap(Qt::Key_Return, 1000);
    EXPECT_EQ(downs, (std::vector<Qt::MouseButton>{Qt::LeftButton}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(SwitchKeys, TheClickComesWithTheReleaseAsAMouseClickDoes)
{
    send(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(clicks.empty());
    send(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 1u);
    // A press that loses the keyboard before its release gives nothing.
    now += 1000;
    send(QEvent::KeyPress, Qt::Key_Space);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&canvas, &out);
    send(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(SwitchKeys, AKeyHeldDownIsOnePressHoweverLongItRepeats)
{
    send(QEvent::KeyPress, Qt::Key_Space);
    for (int i = 0; i < 5; ++i) {
        now += 30;   // well within the double-click time
        send(QEvent::KeyRelease, Qt::Key_Space, {}, true);
        send(QEvent::KeyPress, Qt::Key_Space, {}, true);
    }
    EXPECT_TRUE(clicks.empty()) << "a repeated release is no release";
    send(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 1u);
    // Held for longer than the double-click time, the next press is a new click.
    now += doubleClickMs();
    tap(Qt::Key_Space, 0);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(SwitchKeys, ASecondKeyPressedWhileOneIsDownIsNoPress)
{
    send(QEvent::KeyPress, Qt::Key_Space);
    now += 1000;
    send(QEvent::KeyPress, Qt::Key_Return);
    send(QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_TRUE(clicks.empty());
    send(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(SwitchKeys, TwoQuickPressesAreOneClickAsTwoQuickMouseClicksAre)
{
    // (gaps between the presses in ms, clicks they give)
    struct Case {
        std::vector<int> gaps;
        size_t clicks;
    };
    const int dc = doubleClickMs();
    const Case cases[] = {
        {{100}, 1},
        {{dc - 1}, 1},
        {{dc}, 2},
        {{1000}, 2},
        // The press after a double click begins a click again.
        {{100, 100}, 2},
        {{100, 100, 100}, 2},
        {{100, 1000, 100}, 2},
    };
    for (const Case& c : cases) {
        clicks.clear();
        now += 10 * dc;
        tap(Qt::Key_Space, 0);
        for (int gap : c.gaps)
            tap(Qt::Key_Return, gap);
        EXPECT_EQ(clicks.size(), c.clicks) << "gaps " << testing::PrintToString(c.gaps);
    }
}

TEST_F(SwitchKeys, WithAModifierTheKeysAreLeftToTheMenus)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
    };
    for (Case c : {Case{Qt::Key_Space, Qt::AltModifier}, Case{Qt::Key_Return, Qt::ControlModifier},
                   Case{Qt::Key_Space, Qt::ShiftModifier}, Case{Qt::Key_A, {}}, Case{Qt::Key_F10, {}}}) {
        now += 1000;
        EXPECT_FALSE(send(QEvent::KeyPress, c.key, c.mods)) << c.key;
        send(QEvent::KeyRelease, c.key, c.mods);
    }
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(downs.empty());
    // The keypad's Enter is a switch key.
    now += 1000;
    EXPECT_TRUE(send(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier));
    send(QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks.size(), 1u);
}

// Two pictures that take turns on one image (the wing frames at every beat)
// keep stretched copies for each other: whatever the order and the sizes,
// the image shows the picture it holds now, stretched to its box now, as a
// canvas that never showed anything else would.
TEST(CanvasPaint, PicturesTakingTurnsShowTheOneHeldAtItsBoxNow)
{
    const auto pattern = [](int seed) {
        QImage img(QSize(10, 10), QImage::Format_RGB32);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                img.setPixelColor(x, y, QColor((x * 25 + seed * 90) % 256, (y * 25 + seed * 40) % 256, seed * 60));
        return img;
    };
    const platform::Picture a(pattern(1)), b(pattern(2)), c(pattern(3));
    struct Step {
        const platform::Picture* picture;
        QRectF box;
    };
    const QRectF small(10, 20, 20, 40), large(10, 18, 21, 41), moved(10, 30, 21, 41);
    const std::vector<Step> steps = {
        {&a, small}, {&b, small}, {&a, small}, {&b, small},   // turns at one size
        {&a, large}, {&b, large}, {&a, large},                // the size grows on a beat
        {&b, moved}, {&a, moved},                             // gravity moves him
        {&c, moved}, {&a, moved}, {&c, moved}, {&b, moved},   // a third picture breaks the turns
        {&b, small}, {&a, small},
    };

    Canvas canvas;
    Image hero;
    canvas.add(hero);
    canvas.resize(200, 200);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        hero.setPicture(*steps[i].picture);
        hero.move(float(steps[i].box.left()), float(steps[i].box.top()), float(steps[i].box.width()),
                  float(steps[i].box.height()));
        // The paint, and the stretching queued after it.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();

        Canvas fresh;
        Image alone;
        alone.setPicture(*steps[i].picture);
        alone.move(hero.left(), hero.top(), hero.width(), hero.height());
        fresh.add(alone);
        EXPECT_TRUE(canvas.render(canvas.size()) == fresh.render(canvas.size()))
            << "another picture, or a copy stretched for another box, is shown";
    }
}
