// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The game for players who read it with a screen reader or play it with
// one switch: what the accessible tree holds on every page, and the space
// bar and Return doing what a click on the window does.

#include "platform/accessibility/accessibility.h"
#include "test_platform.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::Game;

namespace {

const QString kOpen0 = QString::fromUtf16(
    u"\nあるところに\nとおいい\u3000よるのほしぞらに\nあこがれをもった\u3000せいねんが\u3000いました。");
const QString kOpen1 = QString::fromUtf16(
    u"\nそこで\nせいねんは\u3000ろうではねをつくり\u3000\nうちゅうへと\u3000とびだったのです。");
// What a screen reader is given is said in kana where the screen shows
// kanji: the Japanese voice reads a kanji as "Chinese letter".
const QString kFallen = QString::fromUtf16(
    u"のぞみも\u3000たっせられぬまま\nしんでしまった\u3000せいねんの\u3000たましいは\nとわに\u3000うちゅうを\u3000さまようのです。");
const QString kTitlePicture = QString::fromUtf16(
    u"タイトル「ホシワタリ」。よるの\u3000ふるさとの\u3000おかから、つばさの\u3000せいねんが\u3000とおくの\u3000ほしへ\u3000とびたつ\u3000え");
const QString kOpen0Picture = QString::fromUtf16(
    u"よるの\u3000おかに\u3000たつ\u3000ちいさな\u3000せいねんが、そらに\u3000ひかる\u3000ほしへ\u3000てを\u3000のばしている\u3000え");
const QString kOpen1Picture = QString::fromUtf16(
    u"ろうの\u3000つばさの\u3000せいねんが、まちの\u3000あかりの\u3000ともる\u3000ふるさとを\u3000はなれ、ほしを\u3000めざして\u3000うちゅうへ\u3000のぼっていく\u3000え");
const QString kEnd0 = QString::fromUtf16(u"\nほしにおりたつと\nそこは\nあれはてた\u3000さばくの\u3000ちでした");
const QString kEnd1 = QString::fromUtf16(
    u"\nせいねんの\u3000あこがれた\nきらきらひかる\u3000あのほしは\nとおいいところでしか\nみられないものだったのです");
const QString kEnd0Picture = QString::fromUtf16(
    u"あれはてた\u3000さばくの\u3000ほしに、つばさを\u3000おとした\u3000せいねんが\u3000うなだれて\u3000たつ\u3000え。とおくに\u3000あおい\u3000ふるさとの\u3000ほし");
const QString kEnd1Picture = QString::fromUtf16(
    u"さばくの\u3000ほしの\u3000ふちに\u3000すわった\u3000せいねんが、とおくで\u3000きらきら\u3000ひかる\u3000あこがれの\u3000ほしを\u3000みつめる\u3000え");
const QString kHowToStart = QString::fromUtf16(u"クリック、スペースキーかリターンキーではじまります。");
const QString kHero = QString::fromUtf16(u"ミルテオ");

// One object of the canvas as a screen reader reads it.
struct Read {
    QAccessible::Role role;
    QString name;
    QString text;   // through the text interface; "-" where there is none
    // Compares role, name and text together, which lets EXPECT_EQ check a whole page as one
    // vector.
    bool operator==(const Read&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Read; without it a failed comparison would not print readable fields.
void PrintTo(const Read& r, std::ostream* os)
{
    *os << "{role " << int(r.role) << ", " << r.name.toStdString() << ", " << r.text.toStdString() << "}";
}

// Walks the canvas's children by index, which run from the front to the back: a label added after
// a picture is read before it. On the way it checks that every child leads back to its parent and
// to its own index.
std::vector<Read> readCanvas(platform::Canvas& canvas)
{
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(&canvas);
    std::vector<Read> out;
    if (!area)
        return out;
    for (int i = 0; i < area->childCount(); ++i) {
        QAccessibleInterface* c = area->child(i);
        QString text = QStringLiteral("-");
        // A picture has no text interface and keeps "-", so it can be told from a label whose text
        // is empty, such as the one on the title page.
        if (QAccessibleTextInterface* t = c->textInterface())
            text = t->text(0, t->characterCount());
        out.push_back({c->role(), c->text(QAccessible::Name), text});
        EXPECT_EQ(c->parent(), area);
        EXPECT_EQ(area->indexOfChild(c), i);
    }
    return out;
}

// Call this once the flight has begun. It gives no beats and only moves the game's clock on, so
// the hero sinks until st.scene leaves the value it has in flight.
void fallToTheBottom(Game& g)
{
    g.clock.advanceUntil([&] { return g.fom().st.scene != QString(); }, 30'000);
}

// Key events through Qt's delivery to the window's canvas, timed on the
// test's clock.
struct Switch {
    // The canvas keeps a function that captures this object, so a Switch must stay in place and
    // alive for as long as the test sends presses.
    explicit Switch(Game& g) : canvas(g.fom().window.canvas())
    {
        // Double-click timing then depends on `now` alone, and gaps between presses are exact
        // without real waiting. The game's own clock, g.clock, is not moved by it.
        canvas.switchClockMs = [this] { return now; };
    }
    // The time passes before the press. The default of 1000 ms is long enough for each tap to
    // count as a click of its own; pass a smaller gap to test quick presses.
    void tap(Qt::Key key, int afterMs = 1000)
    {
        now += afterMs;
        QTest::keyClick(&canvas, key);
    }
    platform::Canvas& canvas;
    qint64 now = 0;
};

} // namespace

TEST(ScreenReader, TheCanvasHoldsTheWordsAndPicturesOfEveryPage)
{
    const Read stt{QAccessible::Graphic, kTitlePicture, "-"};
    const Read open0{QAccessible::Graphic, kOpen0Picture, "-"};
    const Read open1{QAccessible::Graphic, kOpen1Picture, "-"};
    const Read hero{QAccessible::Graphic, kHero, "-"};
    const auto words = [](const QString& w) { return Read{QAccessible::StaticText, w, w}; };
    const Read end0{QAccessible::Graphic, kEnd0Picture, "-"};
    const Read end1{QAccessible::Graphic, kEnd1Picture, "-"};
    enum Then { Nothing, Fall, ToTheGoal };
    struct Case {
        const char* where;
        int clicks;
        Then then;
        int clicksAfter;
        std::vector<Read> read;
    };
    const Case cases[] = {
        {"title", 0, Nothing, 0, {words(kHowToStart), stt}},
        {"first page", 1, Nothing, 0, {words(kOpen0), open0}},
        {"second page", 2, Nothing, 0, {words(kOpen1), open1}},
        {"flight start", 3, Nothing, 0, {words(QString::fromUtf16(u"きょり 1")), hero}},
        {"after two beats", 5, Nothing, 0, {words(QString::fromUtf16(u"きょり 2")), hero}},
        {"fallen", 3, Fall, 0, {words(kFallen), hero}},
        // The hero is hidden at the goal: the ending picture is in front.
        {"first ending page", 3, ToTheGoal, 1, {words(kEnd0), end0}},
        {"second ending page", 3, ToTheGoal, 2, {words(kEnd1), end1}},
    };
    for (const Case& c : cases) {
        Game g;
        g.start();
        for (int i = 0; i < c.clicks; ++i)
            g.clickLabel();
        if (c.then == Fall)
            fallToTheBottom(g);
        if (c.then == ToTheGoal) {
            g.fom().st.distance = 29;   // the next beat counts 30
            g.fom().st.wingFrame = 2;
        }
        for (int i = 0; i < c.clicksAfter; ++i)
            g.clickLabel();
        EXPECT_EQ(readCanvas(g.fom().window.canvas()), c.read) << c.where;
    }
}

TEST(ScreenReader, APointOnTheWindowIsTheLabelInFrontOfEverything)
{
    Game g;
    g.start();
    g.startFlight();
    platform::Canvas& canvas = g.fom().window.canvas();
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(&canvas);
    ASSERT_NE(area, nullptr);
    // Over the hero too: the label lies in front of him.
    const QRect heroRect = canvas.controlRect(g.fom().IMG);
    for (QPoint p : {heroRect.center(), canvas.rect().center()}) {
        // childAt takes screen coordinates, so the canvas point is mapped first; the rectangle
        // expected below is in screen coordinates for the same reason.
        QAccessibleInterface* at = area->childAt(canvas.mapToGlobal(p).x(), canvas.mapToGlobal(p).y());
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(at->role(), QAccessible::StaticText);
        EXPECT_EQ(at->rect(), QRect(canvas.mapToGlobal(QPoint(0, 0)), canvas.size()));
    }
}

TEST(ScreenReader, AHiddenLabelOrPictureIsNotThereAndAGoneOneIsGone)
{
    platform::Canvas canvas;
    canvas.resize(100, 100);
    platform::Label label;
    // Held by pointer so that the test can destroy the picture while the canvas and the label live
    // on.
    auto picture = std::make_unique<platform::Image>();
    platform::Picture pixels(QImage(4, 4, QImage::Format_RGB32));
    pixels.setDescription(QStringLiteral("絵"));
    picture->setPicture(pixels);
    // The carriage return must not reach the reader: "\r\n" in the label is read as a single "\n".
    label.setText(QStringLiteral("一\r\n二"));
    canvas.add(*picture);
    canvas.add(label);
    EXPECT_EQ(readCanvas(canvas), (std::vector<Read>{{QAccessible::StaticText, "一\n二", "一\n二"},
                                                      {QAccessible::Graphic, "絵", "-"}}));
    label.hide();
    EXPECT_EQ(platform::spokenText(label), QString());
    EXPECT_EQ(readCanvas(canvas), (std::vector<Read>{{QAccessible::Graphic, "絵", "-"}}));
    // An image without a picture shows nothing.
    picture->setPicture(platform::Picture());
    EXPECT_TRUE(readCanvas(canvas).empty());

    // A control destroyed while a screen reader holds its object: the
    // object goes with it.
    label.show();
    // Both controls must be in the tree again, with the label at index 0 and the picture at index
    // 1, before the picture's object is taken below.
    picture->setPicture(pixels);
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(&canvas);
    ASSERT_EQ(area->childCount(), 2);
    // The test keeps the id and not the pointer, because the pointer may not be used once the
    // object is gone. Looking up the id afterwards gives null if the object went with its control.
    const QAccessible::Id id = QAccessible::uniqueId(area->child(1));
    ASSERT_NE(QAccessible::accessibleInterface(id), nullptr);
    picture.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
    EXPECT_EQ(readCanvas(canvas), (std::vector<Read>{{QAccessible::StaticText, "一\n二", "一\n二"}}));
}

TEST(OneSwitch, SpaceAndReturnTurnThePagesAndBeatTheWings)
{
    Game g;
    g.start();
    Switch keys(g);
    FOM& f = g.fom();
    keys.tap(Qt::Key_Space);
    EXPECT_EQ(f.st.page, 1);
    // The label's own text has "\r\n" line ends, unlike the text the accessible tree gives.
    EXPECT_EQ(f.LBl.text(), QString(kOpen0).replace("\n", "\r\n"));
    keys.tap(Qt::Key_Return);
    EXPECT_EQ(f.st.page, 2);
    keys.tap(Qt::Key_Space);
    EXPECT_EQ(f.st.scene, QString());
    EXPECT_EQ(f.LBl.text(), "1");
    // Two beats, each one press: the second counts.
    keys.tap(Qt::Key_Return);
    // The first beat only moves the wings to frame 2; the distance changes when the second brings
    // them back to 1.
    EXPECT_EQ(f.st.wingFrame, 2);
    EXPECT_EQ(f.LBl.text(), "1");
    keys.tap(Qt::Key_Space);
    EXPECT_EQ(f.st.wingFrame, 1);
    EXPECT_EQ(f.LBl.text(), "2");
    // Three more than the 53 found after a single beat in the next test. The taps do not move
    // g.clock, so no fall is mixed into the height.
    EXPECT_EQ(f.st.altitude, 56);
}

TEST(OneSwitch, AQuickSecondPressOrAHeldKeyGivesNoSecondBeat)
{
    Game g;
    g.start();
    g.startFlight();
    Switch keys(g);
    FOM& f = g.fom();
    keys.tap(Qt::Key_Space);
    // Only 100 ms after the first press, so it is taken as the second half of a double click and
    // neither the wings nor the altitude change.
    keys.tap(Qt::Key_Space, 100);
    EXPECT_EQ(f.st.wingFrame, 2) << "two presses 100 ms apart are one beat";
    EXPECT_EQ(f.st.altitude, 53);

    keys.now += 1000;
    // The events are built by hand because the auto-repeat flag has to be set on the repeats, with
    // one real press before them and one real release after.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&keys.canvas, &down);
    for (int i = 0; i < 10; ++i) {
        // Each repeat comes a full second after the last, too late to be dropped as a double
        // click, so the held key must be recognised in another way.
        keys.now += 1000;   // a key held for ten seconds
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&keys.canvas, &again);
    }
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&keys.canvas, &up);
    // Both values are needed: two extra beats would bring wingFrame back to 1 as well, but the
    // label would then read 3.
    EXPECT_EQ(f.st.wingFrame, 1);
    EXPECT_EQ(f.LBl.text(), "2") << "the held key was one beat";
}

TEST(OneSwitch, TheMouseAndTheKeysAreOneSwitchForADoubleClick)
{
    // Two presses on the title, by the mouse or a key, some time apart:
    // within the double-click time the second is a double click's (one
    // page), whichever device made each; from then on it is a click.
    enum Device { Mouse, Key };
    struct Case {
        Device first;
        Device second;
        int gapMs;
        int pages;
    };
    // Taken from the platform's setting, so the cases test the exact edge: a gap of `within - 1`
    // is still a double click, and a gap of `within` is already two clicks.
    const int within = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const Case cases[] = {
        {Key, Key, 80, 1},           {Key, Key, within - 1, 1},     {Key, Key, within, 2},
        {Mouse, Key, 80, 1},         {Mouse, Key, within - 1, 1},   {Mouse, Key, within, 2},
        {Key, Mouse, 80, 1},         {Key, Mouse, within - 1, 1},   {Key, Mouse, within, 2},
        {Mouse, Mouse, 80, 1},       {Mouse, Key, 1000, 2},         {Key, Mouse, 1000, 2},
    };
    for (const Case& c : cases) {
        Game g;
        g.start();
        Switch keys(g);
        platform::Canvas& canvas = keys.canvas;
        const QPoint middle = canvas.rect().center();
        bool mouseBefore = false;
        // Sends one press from either device. Keys and single mouse clicks are sent plainly and
        // the canvas has to pair them by its clock; only a mouse press following another within
        // the time is sent as Qt's double-click event.
        const auto press = [&](Device d) {
            if (d == Key) {
                QTest::keyClick(&canvas, Qt::Key_Space);
            } else if (mouseBefore && c.gapMs < within) {
                // Two presses of the mouse: Qt itself makes the second a double click.
                QTest::mouseDClick(&canvas, Qt::LeftButton, Qt::NoModifier, middle);
                // Ends the double click's press, so that no button is still down when the third
                // press comes.
                QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, middle);
            } else {
                QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, middle);
            }
            mouseBefore = d == Mouse;
        };
        keys.now = 5000;
        press(c.first);
        keys.now += c.gapMs;
        press(c.second);
        EXPECT_EQ(g.fom().st.page, c.pages) << "first " << c.first << ", second " << c.second << ", "
                                            << c.gapMs << " ms apart";
        // The press after a double click's second begins a click again.
        if (c.pages == 1) {
            // Ten milliseconds is well within the double-click time, so this shows that a finished
            // double click is not extended: the third press turns from page 1 to page 2.
            keys.now += 10;
            // After a key and then the mouse, this is a second mouse press and goes out as Qt's
            // double-click event, yet it must still act as a new click.
            press(c.first == Key ? Mouse : Key);
            EXPECT_EQ(g.fom().st.page, 2) << "third press after " << c.first << ", " << c.second;
        }
    }
}
