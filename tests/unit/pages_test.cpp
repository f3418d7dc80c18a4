// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Every page the player sees, with its picture and its words written out
// here line by line, and which page each click brings next after every way
// a flight can end.

#include "test_platform.h"

#include <gtest/gtest.h>

using testing_support::Game;
using testing_support::pictureColour;
using Align = platform::Label::Align;

namespace {

// The lines of a text joined as the label shows them.
QString lines(std::initializer_list<const char16_t*> parts)
{
    QStringList out;
    for (const char16_t* p : parts)
        out << QString::fromUtf16(p);
    return out.join(QStringLiteral("\r\n"));
}

// The blanks inside the lines are ideographic spaces, written \u3000 so that
// they can be seen.
const QString kOpen0 = lines({u"", u"あるところに", u"とおいい\u3000よるのほしぞらに",
                              u"あこがれをもった\u3000せいねんが\u3000いました。"});
const QString kOpen1 = lines({u"", u"そこで", u"せいねんは\u3000ろうではねをつくり\u3000",
                              u"うちゅうへと\u3000とびだったのです。"});
const QString kEnd0 = lines({u"", u"ほしにおりたつと", u"そこは", u"あれはてた\u3000さばくの\u3000ちでした"});
const QString kEnd1 = lines({u"", u"せいねんの\u3000あこがれた", u"きらきらひかる\u3000あのほしは",
                             u"とおいいところでしか", u"みられないものだったのです"});
const QString kOtiru1 = lines({u"翼がなくなった", u"「もう・・・飛べない」"});
const QString kOtiru2 = lines({u"望みも達せられぬまま", u"死んでしまった青年の魂は", u"永久に宇宙を彷徨うのです。"});
const QString kMelting = QString::fromUtf16(u"つ、翼が溶ける");

// The story picture now shown, by file name; "-" when none is shown.
QString pictureShown(Game& g)
{
    if (!g.fom().SEimg.visible())
        return QStringLiteral("-");
    for (const char* name : {"stt.bmp", "open0.bmp", "open1.bmp", "end0.bmp", "end1.bmp"})
        if (g.storyColour() == pictureColour(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return QStringLiteral("?");
}

// The next wing beat will count the distance 30 and reach the goal.
void oneBeatBeforeTheGoal(Game& g)
{
    g.fom().st.distance = 29;
    g.fom().st.wingFrame = 2;
}

// The next wing beat lifts the hero to 102 with his wings at their last.
void oneBeatBeforeTheWingsAreGone(Game& g)
{
    g.fom().st.altitude = 99;
    g.fom().st.downRate = 10;
}

void fallToTheBottom(Game& g)
{
    g.clock.advanceUntil([&] { return g.fom().st.scene != QString(); }, 30'000);
}

enum class Route { Label, Hero, Window, Tick };

void beat(Game& g, Route route)
{
    switch (route) {
    case Route::Label: g.clickLabel(); break;
    case Route::Hero: g.clickHero(); break;
    case Route::Window: g.fom().window.canvas().onMouseDown(Qt::LeftButton); break;
    case Route::Tick: fallToTheBottom(g); break;
    }
}

} // namespace

TEST(Pages, EveryPageShowsItsPictureAndItsWords)
{
    // Each page is reached from a new game: the flight started or not, the
    // state set up, then clicks on the label.
    enum { Title, Flying };
    struct Case {
        const char* where;
        int from;
        void (*prepare)(Game&);
        int clicks;
        QString picture;
        QString text;
        QColor colour;
        Align align;
    };
    const auto nothing = [](Game&) {};
    const auto nearTheTop = [](Game& g) { g.fom().st.altitude = 98; };
    const QColor black(0, 0, 0), white(255, 255, 255), red(255, 0, 0);
    const Case cases[] = {
        {"title", Title, nothing, 0, "stt.bmp", "", black, Align::Centre},
        {"first story page", Title, nothing, 1, "open0.bmp", kOpen0, black, Align::Centre},
        {"second story page", Title, nothing, 2, "open1.bmp", kOpen1, black, Align::Centre},
        {"flight start", Flying, nothing, 0, "-", "1", white, Align::Left},
        {"second beat", Flying, nothing, 2, "-", "2", white, Align::Left},
        {"melting", Flying, nearTheTop, 1, "-", kMelting, white, Align::Left},
        {"first ending page", Flying, oneBeatBeforeTheGoal, 1, "end0.bmp", kEnd0, red, Align::Centre},
        {"second ending page", Flying, oneBeatBeforeTheGoal, 2, "end1.bmp", kEnd1, red, Align::Centre},
        {"wings gone", Flying, oneBeatBeforeTheWingsAreGone, 1, "-", kOtiru1, white, Align::Left},
        {"fallen", Flying, fallToTheBottom, 0, "-", kOtiru2, white, Align::Left},
    };
    for (const Case& c : cases) {
        Game g;
        g.start();
        if (c.from == Flying)
            g.startFlight();
        c.prepare(g);
        for (int i = 0; i < c.clicks; ++i)
            g.clickLabel();
        FOM& f = g.fom();
        EXPECT_EQ(pictureShown(g), c.picture) << c.where;
        EXPECT_EQ(f.LBl.text(), c.text) << c.where;
        EXPECT_EQ(f.LBl.textColor(), c.colour) << c.where;
        EXPECT_EQ(f.LBl.alignment(), c.align) << c.where;
        EXPECT_TRUE(f.LBl.visible()) << c.where;
    }
}

TEST(Pages, AfterEveryEndOfAFlightEachClickBringsTheRightPage)
{
    // What each click on the label shows after the flight has ended, until
    // the title is back. A beat through the label that ends the flight
    // advances the page a second time on its way out.
    struct Case {
        const char* end;
        std::function<void(Game&)> prepare;
        Route route;
        QString scene;
        int page;                          // right after the end
        std::vector<QString> clicks;       // the picture and words each click shows
    };
    const QString end1 = "end1.bmp " + kEnd1;
    const QString title = "stt.bmp ";
    const Case cases[] = {
        {"goal, label", oneBeatBeforeTheGoal, Route::Label, "end", 2, {end1, title}},
        {"goal, hero", oneBeatBeforeTheGoal, Route::Hero, "end", 1, {end1, end1, title}},
        {"goal, window", oneBeatBeforeTheGoal, Route::Window, "end", 1, {end1, end1, title}},
        {"wings gone, label", oneBeatBeforeTheWingsAreGone, Route::Label, "otiru1", 2, {title}},
        {"wings gone, hero", oneBeatBeforeTheWingsAreGone, Route::Hero, "otiru1", 1, {title}},
        {"wings gone, window", oneBeatBeforeTheWingsAreGone, Route::Window, "otiru1", 1, {title}},
        {"bottom, tick", [](Game&) {}, Route::Tick, "otiru2", 1, {title}},
    };
    for (const Case& c : cases) {
        Game g;
        g.start();
        g.startFlight();
        c.prepare(g);
        beat(g, c.route);
        FOM& f = g.fom();
        ASSERT_EQ(f.st.scene, c.scene) << c.end;
        EXPECT_EQ(f.st.page, c.page) << c.end;
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            g.clickLabel();
            EXPECT_EQ(pictureShown(g) + " " + f.LBl.text(), c.clicks[i]) << c.end << ", click " << i + 1;
        }
        // Back at the opening: the next click is the first story page.
        EXPECT_EQ(f.st.scene, QString::fromLatin1("open")) << c.end;
        EXPECT_EQ(f.st.page, 0) << c.end;
        g.clickLabel();
        EXPECT_EQ(pictureShown(g), "open0.bmp") << c.end;
    }
}

TEST(Pages, DeathPagesLeadToTheNewGameFromEveryPageTheyCanStandAt)
{
    // However the page counter stands on a death page (1 to 3), a click on
    // the label starts the new game; page 0 still shows the words first.
    for (const char* scene : {"otiru1", "otiru2"}) {
        for (uint8_t page : {uint8_t(1), uint8_t(2), uint8_t(3)}) {
            Game g;
            g.start();
            g.startFlight();
            fallToTheBottom(g);
            FOM& f = g.fom();
            f.st.scene = QString::fromLatin1(scene);
            f.st.page = page;
            g.clickLabel();
            EXPECT_EQ(f.st.scene, QString::fromLatin1("open")) << scene << " " << int(page);
            EXPECT_EQ(pictureShown(g), "stt.bmp") << scene << " " << int(page);
        }
    }
}

TEST(Pages, TheWindowAndItsMenusCarryTheirNames)
{
    Game g;
    g.start();
    FOM& f = g.fom();
    EXPECT_EQ(f.window.windowTitle(), QString::fromUtf16(u"ホシワタリ"));
    const std::vector<std::pair<platform::MenuItem*, const char16_t*>> items = {
        {&f.playmnu1[0], u"遊び方"}, {&f.playmnu1[1], u"バージョン"}, {&f.mnu1[0], u"ＢＧＭ"},
        {&f.mnu1[1], u"無限モード"}, {&f.mnu1[2], u"背景効果"},     {&f.mnu2, u"初期化スタート"},
        {&f.mnu3, u"ランキング"},
    };
    for (const auto& [item, caption] : items)
        EXPECT_EQ(item->caption(), QString::fromUtf16(caption));
}
