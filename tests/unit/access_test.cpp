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
const QString kFallen = QString::fromUtf16(u"望みも達せられぬまま\n死んでしまった青年の魂は\n永久に宇宙を彷徨うのです。");
const QString kTitlePicture =
    QString::fromUtf16(u"タイトル「ホシワタリ」。夜のふるさとの丘から、翼の青年が遠くの星へ飛び立つ絵");
const QString kOpen0Picture = QString::fromUtf16(u"夜の丘に立つ小さな青年が、空に光る星へ手をのばしている絵");
const QString kOpen1Picture = QString::fromUtf16(
    u"ろうの翼の青年が、町の明かりのともるふるさとをはなれ、星をめざして宇宙へのぼっていく絵");
const QString kEnd0 = QString::fromUtf16(u"\nほしにおりたつと\nそこは\nあれはてた\u3000さばくの\u3000ちでした");
const QString kEnd1 = QString::fromUtf16(
    u"\nせいねんの\u3000あこがれた\nきらきらひかる\u3000あのほしは\nとおいいところでしか\nみられないものだったのです");
const QString kEnd0Picture =
    QString::fromUtf16(u"荒れはてた砂漠の星に、翼を落とした青年がうなだれて立つ絵。遠くに青いふるさとの星");
const QString kEnd1Picture =
    QString::fromUtf16(u"砂漠の星のふちに座った青年が、遠くできらきら光るあこがれの星を見つめる絵");
const QString kHero = QString::fromUtf16(u"ミルテオ");

// One object of the canvas as a screen reader reads it.
struct Read {
    QAccessible::Role role;
    QString name;
    QString text;   // through the text interface; "-" where there is none
    bool operator==(const Read&) const = default;
};

void PrintTo(const Read& r, std::ostream* os)
{
    *os << "{role " << int(r.role) << ", " << r.name.toStdString() << ", " << r.text.toStdString() << "}";
}

std::vector<Read> readCanvas(platform::Canvas& canvas)
{
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(&canvas);
    std::vector<Read> out;
    if (!area)
        return out;
    for (int i = 0; i < area->childCount(); ++i) {
        QAccessibleInterface* c = area->child(i);
        QString text = QStringLiteral("-");
        if (QAccessibleTextInterface* t = c->textInterface())
            text = t->text(0, t->characterCount());
        out.push_back({c->role(), c->text(QAccessible::Name), text});
        EXPECT_EQ(c->parent(), area);
        EXPECT_EQ(area->indexOfChild(c), i);
    }
    return out;
}

void fallToTheBottom(Game& g)
{
    g.clock.advanceUntil([&] { return g.fom().st.scene != QString(); }, 30'000);
}

// Key events through Qt's delivery to the window's canvas, timed on the
// test's clock.
struct Switch {
    explicit Switch(Game& g) : canvas(g.fom().window.canvas())
    {
        canvas.switchClockMs = [this] { return now; };
    }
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
        {"title", 0, Nothing, 0, {words(""), stt}},
        {"first page", 1, Nothing, 0, {words(kOpen0), open0}},
        {"second page", 2, Nothing, 0, {words(kOpen1), open1}},
        {"flight start", 3, Nothing, 0, {words("1"), hero}},
        {"after two beats", 5, Nothing, 0, {words("2"), hero}},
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
    auto picture = std::make_unique<platform::Image>();
    platform::Picture pixels(QImage(4, 4, QImage::Format_RGB32));
    pixels.setDescription(QStringLiteral("絵"));
    picture->setPicture(pixels);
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
    picture->setPicture(pixels);
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(&canvas);
    ASSERT_EQ(area->childCount(), 2);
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
    EXPECT_EQ(f.LBl.text(), QString(kOpen0).replace("\n", "\r\n"));
    keys.tap(Qt::Key_Return);
    EXPECT_EQ(f.st.page, 2);
    keys.tap(Qt::Key_Space);
    EXPECT_EQ(f.st.scene, QString());
    EXPECT_EQ(f.LBl.text(), "1");
    // Two beats, each one press: the second counts.
    keys.tap(Qt::Key_Return);
    EXPECT_EQ(f.st.wingFrame, 2);
    EXPECT_EQ(f.LBl.text(), "1");
    keys.tap(Qt::Key_Space);
    EXPECT_EQ(f.st.wingFrame, 1);
    EXPECT_EQ(f.LBl.text(), "2");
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
    keys.tap(Qt::Key_Space, 100);
    EXPECT_EQ(f.st.wingFrame, 2) << "two presses 100 ms apart are one beat";
    EXPECT_EQ(f.st.altitude, 53);

    keys.now += 1000;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&keys.canvas, &down);
    for (int i = 0; i < 10; ++i) {
        keys.now += 1000;   // a key held for ten seconds
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&keys.canvas, &again);
    }
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&keys.canvas, &up);
    EXPECT_EQ(f.st.wingFrame, 1);
    EXPECT_EQ(f.LBl.text(), "2") << "the held key was one beat";
}

namespace {

const QString kMelting = QString::fromUtf16(u"つ、翼が溶ける");
const QString kHowToStart = QString::fromUtf16(u"クリック、スペースキーかリターンキーで始まります。");

QString unbroken(QString s)
{
    while (s.startsWith('\n'))
        s.remove(0, 1);
    return s;
}

} // namespace

TEST(ScreenReader, EachTurnOfTheGameIsSaidOnceAndWhereAmIReadsWhatIsShown)
{
    // A whole game to the goal, step by step: what is said as the canvas
    // turns to each view, and what the canvas is called there.
    enum Step { Click, Beat, Melt, LastBeat };
    struct Case {
        const char* where;
        Step step;
        QString said;
        QString called;
    };
    const QString title = kTitlePicture + "\n" + kHowToStart;
    const Case cases[] = {
        {"first page", Click, unbroken(kOpen0), unbroken(kOpen0) + "\n" + kOpen0Picture},
        {"second page", Click, unbroken(kOpen1), unbroken(kOpen1) + "\n" + kOpen1Picture},
        {"flight start", Click, QString::fromUtf16(u"飛び立った。距離 1"), QString::fromUtf16(u"距離 1")},
        {"a beat that does not count", Beat, {}, QString::fromUtf16(u"距離 1")},
        {"a beat that counts", Beat, {}, QString::fromUtf16(u"距離 2")},
        {"melting", Melt, kMelting, kMelting},
        {"the distance again", Beat, {}, QString::fromUtf16(u"距離 3")},
        {"the goal", LastBeat, unbroken(kEnd0), unbroken(kEnd0) + "\n" + kEnd0Picture},
        {"second ending page", Click, unbroken(kEnd1), unbroken(kEnd1) + "\n" + kEnd1Picture},
        {"the title again", Click, title, title},
    };
    Game g;
    g.start();
    FOM& f = g.fom();
    platform::Canvas& canvas = f.window.canvas();
    platform::CanvasView before = platform::viewOf(canvas);
    EXPECT_EQ(platform::describeView(before), title) << "title";
    for (const Case& c : cases) {
        switch (c.step) {
        case Click: g.clickLabel(); break;
        case Beat:
            f.st.altitude = 50;   // well below the top
            g.clickLabel();
            break;
        case Melt:
            f.st.altitude = 99;
            g.clickLabel();
            break;
        case LastBeat:
            f.st.distance = 29;
            f.st.wingFrame = 2;
            f.st.altitude = 50;
            g.clickLabel();
            break;
        }
        const platform::CanvasView now = platform::viewOf(canvas);
        EXPECT_EQ(platform::announcement(before, now), c.said) << c.where;
        EXPECT_EQ(platform::describeView(now), c.called) << c.where;
        // The same view again says nothing.
        EXPECT_EQ(platform::announcement(now, now), QString()) << c.where;
        before = now;
    }
}

TEST(ScreenReader, DeathsAreSaidAndTheNamePromptSaysTheDistanceAndThePlace)
{
    Game g;
    g.start();
    g.startFlight();
    platform::CanvasView before = platform::viewOf(g.fom().window.canvas());
    fallToTheBottom(g);
    const platform::CanvasView now = platform::viewOf(g.fom().window.canvas());
    EXPECT_EQ(platform::announcement(before, now), kFallen);
    EXPECT_EQ(platform::describeView(now), kFallen);

    EXPECT_EQ(platform::distanceAndPlace(31, 1), QString::fromUtf16(u"距離 31、1位"));
    EXPECT_EQ(platform::distanceAndPlace(120, 5), QString::fromUtf16(u"距離 120、5位"));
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
        const auto press = [&](Device d) {
            if (d == Key) {
                QTest::keyClick(&canvas, Qt::Key_Space);
            } else if (mouseBefore && c.gapMs < within) {
                // Two presses of the mouse: Qt itself makes the second a double click.
                QTest::mouseDClick(&canvas, Qt::LeftButton, Qt::NoModifier, middle);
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
            keys.now += 10;
            press(c.first == Key ? Mouse : Key);
            EXPECT_EQ(g.fom().st.page, 2) << "third press after " << c.first << ", " << c.second;
        }
    }
}
