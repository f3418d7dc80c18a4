// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The window closed (or the program told to end) at awkward moments: in a
// flight, with the name prompt open, with a box open, with the error box
// open, in the middle of a handler. The shutdown runs once and the table on
// disk is whole.

#include "robust_support.h"

#include "platform/session/quit_signals.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using namespace robust;
using testing_support::Game;
using testing_support::ShownBox;

namespace {

// The shutdown ran exactly once, ending with `status`.
void expectOneShutdown(Game& g, int status)
{
    EXPECT_EQ(g.endedWith, std::vector<int>{status});
    // The tune is closed once, as the last word it hears.
    const auto words = g.sound.words();
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.back(), QStringLiteral("close"));
    EXPECT_EQ(std::count(words.begin(), words.end(), QStringLiteral("close")), 1);
    EXPECT_EQ(g.fom().exitStatus(), status);
    EXPECT_FALSE(g.fom().window.isVisible());
    // Later ticks and clicks find the game over.
    const int16_t distance = g.fom().st.distance;
    g.clock.advance(10'000);
    g.clickLabel();
    g.fom().requestClose();
    EXPECT_EQ(g.fom().st.distance, distance);
    EXPECT_EQ(g.endedWith, std::vector<int>{status});
}

const QByteArray kStart = table({500, 400, 300, 200, 100});

} // namespace

TEST(CloseAt, AFlight)
{
    Game g;
    g.writeFile("scr.dat", kStart);
    g.start();
    g.startFlight();
    for (int i = 0; i < 20; ++i) {
        g.clickHero();
        g.clock.advance(200);
    }
    ASSERT_EQ(g.fom().st.scene, QString()) << "still flying";
    g.fom().requestClose();
    expectOneShutdown(g, 0);
    EXPECT_TRUE(g.readFile("scr.dat") == kStart);
}

// The game told to end (a signal at logout) with the name prompt open: the
// entry is made with what the player has typed so far, cut to ten
// characters, or ten spaces when nothing is typed.
TEST(CloseAt, TheNamePromptKeepsWhatIsTyped)
{
    struct Case {
        const char* what;
        std::optional<QString> typed;   // nullopt: nothing typed
        int closeRequests;
        QByteArray name;                // the entry's 10 bytes afterwards
    };
    const Case cases[] = {
        {"one close", QStringLiteral("SIGNAME"), 1, "SIGNAME   "},
        {"the close button pressed three times", QStringLiteral("SIGNAME"), 3, "SIGNAME   "},
        {"more than ten characters typed", QStringLiteral("SIGNAMELONGER"), 1, "SIGNAMELON"},
        {"nothing typed", std::nullopt, 1, "          "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.writeFile("scr.dat", kStart);
        g.start();
        if (c.typed)
            g.dialogs.answers.push_back(*c.typed);
        g.dialogs.whileOpen = [&](const ShownBox& box) {
            if (box.kind == ShownBox::Input)
                for (int i = 0; i < c.closeRequests; ++i)
                    g.fom().requestClose();
        };
        offer(g, 350);
        EXPECT_EQ(boxes(g, ShownBox::Input).size(), 1u);
        EXPECT_TRUE(boxes(g, ShownBox::Error).empty());
        EXPECT_EQ(g.fom().st.ranking[2].name, QString::fromLatin1(c.name));
        expectOneShutdown(g, 0);
        EXPECT_EQ(g.readFile("scr.dat").toHex().toStdString(),
                  (kStart.left(24) + record(c.name, 350) + kStart.mid(24, 24)).toHex().toStdString());
    }
}

// The same on the real boxes: a quit signal that comes while a name is typed
// into the prompt closes it with that name, not with the empty text of Cancel.
TEST(CloseAt, ASignalAtTheRealPromptKeepsTheTypedName)
{
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        platform::QtDialogs dialogs;
        int quits = 0;
        platform::QuitSignals quitSignals([&] {
            ++quits;
            dialogs.closeAll();
        });
        bool typed = false;
        QTimer player;
        player.setInterval(10);
        QObject::connect(&player, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            auto* field = box ? box->findChild<QLineEdit*>() : nullptr;
            if (!field || typed)
                return;
            typed = true;
            QTest::keyClicks(field, QStringLiteral("SIGNAME"));
            ::raise(sig);
        });
        // Should the signal not close the box, the test must not hang on it.
        QTimer::singleShot(5000, [] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                box->reject();
        });
        player.start();
        const QString got = dialogs.input(QStringLiteral("1位を取りました。"), QStringLiteral("1位"));
        player.stop();
        EXPECT_TRUE(typed);
        EXPECT_EQ(quits, 1);
        EXPECT_EQ(got, QStringLiteral("SIGNAME"));
    }
}

TEST(CloseAt, TheRankingBox)
{
    Game g;
    g.writeFile("scr.dat", kStart + "tail");
    g.start();
    g.dialogs.whileOpen = [&](const ShownBox& box) {
        if (box.kind == ShownBox::Message)
            g.fom().requestClose();
    };
    g.fom().mnu3.click();
    EXPECT_EQ(g.dialogs.closeAllCalls, 1) << "the box is closed from outside";
    expectOneShutdown(g, 0);
    EXPECT_TRUE(g.readFile("scr.dat") == kStart + "tail");
}

TEST(CloseAt, TheErrorBox)
{
    Game g;
    g.start();
    g.removeFile("open0.bmp");
    g.dialogs.whileOpen = [&](const ShownBox& box) {
        if (box.kind == ShownBox::Error)
            g.fom().requestClose();
    };
    g.clickLabel();
    EXPECT_EQ(boxes(g, ShownBox::Error).size(), 1u);
    expectOneShutdown(g, 1);
    EXPECT_EQ(g.readFile("scr.dat"), QByteArray(60, '\0'));
}

// A close that comes while a handler runs waits for the handler to finish.
TEST(CloseAt, TheMiddleOfABeat)
{
    Game g;
    g.writeFile("scr.dat", kStart);
    g.start();
    g.startFlight();
    g.fom().dispatch([&] {
        g.fom().requestClose();
        EXPECT_TRUE(g.endedWith.empty()) << "not while the handler runs";
        g.fom().IMG_Click();
        g.fom().IMG_Click();
    });
    EXPECT_EQ(g.fom().st.distance, 2) << "the handler ran to its end";
    expectOneShutdown(g, 0);
    EXPECT_TRUE(g.readFile("scr.dat") == kStart);
}

TEST(CloseAt, TheNamePromptWithTheDiskFull)
{
    Game g;
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), g.file("scr.dat")));
    g.start();
    g.dialogs.whileOpen = [&](const ShownBox& box) {
        if (box.kind == ShownBox::Input)
            g.fom().requestClose();
    };
    offer(g, 350);
    const auto errors = boxes(g, ShownBox::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.contains(QStringLiteral("ディスクがいっぱいです")));
    expectOneShutdown(g, 1);
}

// A failure no part of the game names itself still gets a box in the game's
// words, after the table is written, and the game ends with 1.
TEST(CloseAt, AFailureOfTheLibraryIsToldInJapanese)
{
    struct Case {
        const char* what;
        std::function<void()> fails;
        QString says;
    };
    const Case cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, QStringLiteral("メモリが足りなくなりました。")},
        {"any other", [] { throw std::length_error("basic_string::_M_create"); },
         QStringLiteral("思いがけないエラーが起きました。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.writeFile("scr.dat", kStart);
        g.start();
        g.fom().dispatch(c.fails);
        const auto errors = boxes(g, ShownBox::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].text.startsWith(c.says)) << errors[0].text.toStdString();
        EXPECT_EQ(latinLetters(errors[0].text, QString()), QString()) << errors[0].text.toStdString();
        expectOneShutdown(g, 1);
        EXPECT_TRUE(g.readFile("scr.dat") == kStart);
    }
}
