// The window closed (or the program told to end) at awkward moments: in a
// flight, with the name prompt open, with a box open, with the error box
// open, in the middle of a handler. The shutdown runs once and the table on
// disk is whole.

#include "robust_support.h"

#include <algorithm>
#include <gtest/gtest.h>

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

TEST(CloseAt, TheNamePromptKeepsTheEntryWithTenSpaces)
{
    struct Case {
        const char* what;
        int closeRequests;
    };
    for (Case c : {Case{"one close", 1}, Case{"the close button pressed three times", 3}}) {
        SCOPED_TRACE(c.what);
        Game g;
        g.writeFile("scr.dat", kStart);
        g.start();
        g.dialogs.answers.push_back(QStringLiteral("UNUSED"));
        g.dialogs.whileOpen = [&](const ShownBox& box) {
            if (box.kind == ShownBox::Input)
                for (int i = 0; i < c.closeRequests; ++i)
                    g.fom().requestClose();
        };
        offer(g, 350);
        EXPECT_EQ(boxes(g, ShownBox::Input).size(), 1u);
        EXPECT_TRUE(boxes(g, ShownBox::Error).empty());
        EXPECT_EQ(g.fom().st.ranking[2].name, QString(10, ' '));
        expectOneShutdown(g, 0);
        EXPECT_EQ(g.readFile("scr.dat").toHex().toStdString(),
                  (kStart.left(24) + record("          ", 350) + kStart.mid(24, 24)).toHex().toStdString());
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
