// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The option switches in every scene, as a screen reader finds them, and
// the help and version boxes.

#include "test_platform.h"

#include "platform/session/quit_signals.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QElapsedTimer>
#include <array>
#include <csignal>
#include <optional>
#include <gtest/gtest.h>

using testing_support::Game;
using testing_support::ShownBox;
using testing_support::SoundCommand;

namespace {

// Brings a fresh game to a scene: the title, a story page, the flight, the
// ending or a death page.
void reach(Game& g, const std::string& where)
{
    g.start();
    if (where == "story")
        g.clickLabel();
    if (where == "flight" || where == "ending" || where == "death")
        g.startFlight();
    if (where == "ending") {
        g.fom().st.distance = 29;
        g.fom().st.wingFrame = 2;
        g.clickLabel();
    }
    if (where == "death")
        g.clock.advanceUntil([&] { return g.fom().st.scene != QString(); }, 30'000);
}

const std::vector<std::string> kScenes = {"title", "story", "flight", "ending", "death"};

} // namespace

TEST(Options, InfiniteModeIsGreyedFromTheFlightStartToTheNextNewGame)
{
    for (const std::string& where : kScenes) {
        Game g;
        reach(g, where);
        const bool locked = where == "flight" || where == "ending" || where == "death";
        EXPECT_EQ(g.fom().mnu1[1].enabled(), !locked) << where;
        g.fom().mnu1[1].click();   // a click on a greyed item does not reach the game
        EXPECT_EQ(g.fom().mnu1[1].checked(), !locked) << where;
        g.fom().mnu2.click();
        EXPECT_TRUE(g.fom().mnu1[1].enabled());
        EXPECT_EQ(g.fom().mnu1[1].checked(), !locked) << "a new game keeps the mark";
    }
}

TEST(Options, InfiniteModeChosenOnTheStoryPagesAppliesToTheNextFlight)
{
    Game g;
    reach(g, "story");
    g.fom().mnu1[1].click();
    g.clickLabel();
    g.clickLabel();
    g.fom().st.distance = 29;
    g.fom().st.wingFrame = 2;
    g.clickLabel();
    EXPECT_EQ(g.fom().st.distance, 30);
    EXPECT_EQ(g.fom().st.scene, QString()) << "no goal at 30";
}

// In every scene: ＢＧＭ off stops the tune at once, and its loop with it;
// on rewinds the tune, plays it from its start and counts the next length
// from the click. The tune stops before its timer does, and plays before
// its timer starts.
TEST(Options, BgmSwitchStopsTheTuneAndRestartsItFromTheClickInEveryScene)
{
    for (const std::string& where : kScenes) {
        SCOPED_TRACE(where);
        Game g;
        g.sound.lengthMs = 1000;
        reach(g, where);
        FOM& f = g.fom();
        std::optional<bool> timerOnAtPlay, timerOnAtStop;   // at the switch's own commands
        g.onJournal = [&](const QString& e) {
            if (e == "sound play" && !timerOnAtPlay)
                timerOnAtPlay = f.MMCTIM->enabled();
            if (e == "sound stop" && !timerOnAtStop)
                timerOnAtStop = f.MMCTIM->enabled();
        };
        const size_t from = g.sound.commands.size();
        const double off = g.clock.nowMs();
        f.mnu1[0].click();
        EXPECT_FALSE(f.mnu1[0].checked());
        EXPECT_FALSE(f.MMCTIM->enabled());
        g.clock.advance(2000);
        const double on = g.clock.nowMs();
        f.mnu1[0].click();
        EXPECT_TRUE(f.mnu1[0].checked());
        EXPECT_TRUE(f.MMCTIM->enabled());
        g.clock.advance(1700);
        const std::vector<SoundCommand> expected = {
            {"stop", off}, {"prev", on}, {"play", on}, {"prev", on + 1000}, {"play", on + 1000}};
        EXPECT_EQ(std::vector<SoundCommand>(g.sound.commands.begin() + long(from), g.sound.commands.end()), expected);
        EXPECT_EQ(timerOnAtStop, true) << "the tune stops first, then its timer";
        EXPECT_EQ(timerOnAtPlay, false) << "the tune plays first, then its timer starts";
    }
}

TEST(Options, EveryRunStartsWithTheSameMarks)
{
    Game g;
    g.start();
    g.fom().mnu1[0].click();
    g.fom().mnu1[1].click();
    g.fom().mnu1[2].click();
    g.fom().requestClose();
    Game next;
    next.start();
    EXPECT_TRUE(next.fom().mnu1[0].checked());
    EXPECT_FALSE(next.fom().mnu1[1].checked());
    EXPECT_TRUE(next.fom().mnu1[2].checked());
}

TEST(Options, OtherIndexesDoNothing)
{
    Game g;
    reach(g, "flight");
    FOM& f = g.fom();
    for (int16_t i : {int16_t(-1), int16_t(3), int16_t(100)}) {
        f.dispatch([&] { f.mnu1_Click(i); f.playmnu1_Click(i); });
    }
    EXPECT_TRUE(f.mnu1[0].checked());
    EXPECT_FALSE(f.mnu1[1].checked());
    EXPECT_TRUE(f.mnu1[2].checked());
    EXPECT_TRUE(g.dialogs.shown.empty());
}

namespace {

QMenu* dropDownOf(const platform::MenuItem& item)
{
    for (QObject* owner : item.action()->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner))
            return menu;
    return nullptr;
}

} // namespace

TEST(Options, AScreenReaderFindsEachItemInItsDropDownAndEachSwitchTickedOrNot)
{
    Game g;
    g.start();
    FOM& f = g.fom();
    struct Row {
        platform::MenuItem* item;
        const char16_t* caption;
        const char16_t* said;
        QAccessible::Role role;
        bool checkable;
        bool checkedAtStart;
    };
    const std::vector<Row> rows = {
        // Read in kana where the caption has kanji or letters the Japanese
        // voice spells out.
        {&f.playmnu1[0], u"遊び方", u"あそびかた", QAccessible::MenuItem, false, false},
        {&f.playmnu1[1], u"バージョン", u"バージョン", QAccessible::MenuItem, false, false},
        {&f.soundsmnu, u"音の練習", u"おとの れんしゅう", QAccessible::MenuItem, false, false},
        {&f.mnu1[0], u"ＢＧＭ", u"ビージーエム", QAccessible::CheckBox, true, true},
        {&f.mnu1[1], u"無限モード", u"むげん モード", QAccessible::CheckBox, true, false},
        {&f.mnu1[2], u"背景効果", u"はいけい こうか", QAccessible::CheckBox, true, true},
        // With no screen reader and no choice made, the cues are off.
        {&f.mnuCues, u"音の手がかり", u"おとの てがかり", QAccessible::CheckBox, true, false},
        {&f.mnuCueVolume[0], u"小", u"ちいさい", QAccessible::RadioButton, true, false},
        {&f.mnuCueVolume[1], u"中", u"ふつう", QAccessible::RadioButton, true, false},
        {&f.mnuCueVolume[2], u"大", u"おおきい", QAccessible::RadioButton, true, true},
    };
    for (const Row& row : rows) {
        const QString caption = QString::fromUtf16(row.caption);
        QMenu* menu = dropDownOf(*row.item);
        ASSERT_NE(menu, nullptr) << caption.toStdString();
        QAccessibleInterface* dropDown = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(dropDown, nullptr);
        EXPECT_EQ(dropDown->role(), QAccessible::PopupMenu);
        // Found from the drop-down, and the drop-down finds it again: a
        // screen reader drops an item whose parent does not know it.
        const int index = int(menu->actions().indexOf(row.item->action()));
        QAccessibleInterface* item = dropDown->child(index);
        ASSERT_NE(item, nullptr) << caption.toStdString();
        EXPECT_EQ(item->object(), row.item->action());
        EXPECT_EQ(dropDown->indexOfChild(item), index) << caption.toStdString();
        EXPECT_EQ(item->parent(), dropDown) << caption.toStdString();
        EXPECT_EQ(row.item->caption(), caption);
        EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf16(row.said)) << caption.toStdString();
        EXPECT_EQ(item->role(), row.role) << caption.toStdString();
        EXPECT_EQ(bool(item->state().checkable), row.checkable) << caption.toStdString();
        EXPECT_EQ(bool(item->state().checked), row.checkedAtStart) << caption.toStdString();
        // The drop-down lies under its caption on the bar, or under its
        // item in the drop-down it opens from.
        QAccessibleInterface* barItem = dropDown->parent();
        ASSERT_NE(barItem, nullptr);
        EXPECT_EQ(barItem->object(), menu->menuAction());
        EXPECT_EQ(barItem->indexOfChild(dropDown), 0);
        EXPECT_EQ(barItem->child(0), dropDown);
    }

    // Turned by the screen reader's own action: the switch turns once, and
    // the item reads its new mark.
    QAccessibleInterface* infinite = QAccessible::queryAccessibleInterface(f.mnu1[1].action());
    ASSERT_NE(infinite, nullptr);
    QAccessibleActionInterface* act = infinite->actionInterface();
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    act->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(f.mnu1[1].checked());
    EXPECT_TRUE(infinite->state().checked);
    f.mnu1[0].click();
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(f.mnu1[0].action())->state().checked);

    // The loudness's own drop-down: an item of オプション that opens it.
    QMenu* steps = dropDownOf(f.mnuCueVolume[0]);
    ASSERT_NE(steps, nullptr);
    QAccessibleInterface* opener = QAccessible::queryAccessibleInterface(steps->menuAction());
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(steps->title(), QStringLiteral("音の手がかりの大きさ"));
    EXPECT_EQ(opener->text(QAccessible::Name), QStringLiteral("おとの てがかりの おおきさ"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(steps)->text(QAccessible::Name), QStringLiteral("おとの てがかりの おおきさ"));
    EXPECT_EQ(opener->role(), QAccessible::PopupMenu);
    EXPECT_TRUE(opener->state().hasPopup);
    EXPECT_FALSE(opener->state().checkable);
    QMenu* options = dropDownOf(f.mnuCues);
    QAccessibleInterface* optionsDropDown = QAccessible::queryAccessibleInterface(options);
    const int at = int(options->actions().indexOf(steps->menuAction()));
    EXPECT_EQ(optionsDropDown->child(at), opener);
    EXPECT_EQ(opener->parent(), optionsDropDown);
}

TEST(Options, AScreenReaderFindsTheBarsOwnCommandsByWhatTheVoiceCanSay)
{
    Game g;
    g.start();
    FOM& f = g.fom();
    auto* bar = f.window.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(read, nullptr);
    struct Row {
        platform::MenuItem* item;
        const char16_t* caption;
        const char16_t* said;
    };
    const Row rows[] = {
        {&f.mnu2, u"初期化スタート", u"しょきか スタート"},
        {&f.mnu3, u"ランキング", u"ランキング"},
    };
    for (const Row& row : rows) {
        const QString caption = QString::fromUtf16(row.caption);
        EXPECT_EQ(row.item->caption(), caption);
        // Found from the bar, as a screen reader walks it, and the bar
        // finds it again.
        const int index = int(bar->actions().indexOf(row.item->action()));
        ASSERT_GE(index, 0) << caption.toStdString();
        QAccessibleInterface* command = read->child(index);
        ASSERT_NE(command, nullptr) << caption.toStdString();
        EXPECT_EQ(command->object(), row.item->action());
        EXPECT_EQ(command->parent(), read) << caption.toStdString();
        EXPECT_EQ(read->indexOfChild(command), index) << caption.toStdString();
        EXPECT_EQ(command->text(QAccessible::Name), QString::fromUtf16(row.said)) << caption.toStdString();
        EXPECT_EQ(command->role(), QAccessible::MenuItem) << caption.toStdString();
        EXPECT_FALSE(command->state().checkable) << caption.toStdString();
    }
    // Chosen by the screen reader's own action: a new game from the flight.
    g.startFlight();
    QAccessibleInterface* restart = read->child(int(bar->actions().indexOf(f.mnu2.action())));
    ASSERT_NE(restart->actionInterface(), nullptr);
    restart->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.st.scene, QStringLiteral("open"));
}

TEST(HelpBoxes, TextsAndTitles)
{
    for (const std::string& where : kScenes) {
        Game g;
        reach(g, where);
        const GameState before = g.fom().st;
        g.fom().playmnu1[0].click();
        g.fom().playmnu1[1].click();
        ASSERT_EQ(g.dialogs.shown.size(), 2u) << where;
        const ShownBox& help = g.dialogs.shown[0];
        const ShownBox& version = g.dialogs.shown[1];
        EXPECT_EQ(help.kind, ShownBox::Message);
        EXPECT_EQ(help.title, QStringLiteral("ホシワタリ"));
        EXPECT_EQ(help.text.split("\r\n"),
                  QStringList({"マウスクリックでミルテオが羽ばたきます。", "飛びすぎると羽が溶けて",
                               "ミルテオノ飛行ダウン率が上がります。", "下がりすぎると死にます。",
                               "オプションの無限メニュウで", "何処までも飛んでいくことが出来ます。",
                               "（コンピューターの限界まで）"}));
        const QStringList v = version.text.split("\r\n");
        ASSERT_EQ(v.size(), 2);
        EXPECT_EQ(v[0], QStringLiteral("ホシワタリver1.01"));
        EXPECT_TRUE(v[1].startsWith("by"));
        EXPECT_EQ(version.title, QStringLiteral("ホシワタリ"));
        EXPECT_EQ(g.fom().st.scene, before.scene);
        EXPECT_EQ(g.fom().st.page, before.page);
        EXPECT_EQ(g.fom().st.altitude, before.altitude);
    }
}

// Signals by the thousand while the event thread is busy elsewhere (the
// save's lock wait): none of them waits, and all that came count as one
// request to end; a signal after that is a request of its own.
TEST(QuitSignals, ABurstWhileTheEventThreadIsBusyIsOneRequest)
{
    int calls = 0;
    platform::QuitSignals quit([&] { ++calls; });
    const auto handledAfter = [&](int burst) {
        const int before = calls;
        for (int i = 0; i < burst; ++i)
            ::raise(std::array{SIGTERM, SIGHUP, SIGINT}[size_t(i % 3)]);
        QElapsedTimer t;
        t.start();
        while (calls == before && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Whatever is still on its way is read now.
        QCoreApplication::processEvents();
        return calls - before;
    };
    EXPECT_EQ(handledAfter(5000), 1);
    EXPECT_EQ(handledAfter(1), 1);
}

TEST(QuitSignals, SigtermReachesTheEventThread)
{
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        int calls = 0;
        platform::QuitSignals quit([&] { ++calls; });
        ::raise(sig);
        QElapsedTimer t;
        t.start();
        while (calls == 0 && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_EQ(calls, 1) << sig;
    }
}
