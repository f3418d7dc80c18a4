// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The ranking: who enters where, the name prompt, the box, the score file.

#include "ranking/score_record.h"
#include "test_platform.h"

#include <gtest/gtest.h>

using testing_support::Game;
using testing_support::ShownBox;

namespace {

// Drives a Game through its menus and recorded dialogs to pin down how a finished flight enters
// the five-place ranking and what ends up in scr.dat. A typical test prepares a score file or
// none, calls start(), queues an answer for the name box, then sets a distance and clicks mnu2,
// which offers it to the table. Results are read from the records in st.ranking, the boxes
// collected in dialogs.shown and the bytes on disk once the game has ended. The record encoding is
// also checked directly, without a Game.
QByteArray record(const char* name10, int16_t score)
{
    // The length is explicit, so name10 must point to at least ten bytes; a terminating NUL is not
    // copied.
    QByteArray r(name10, 10);
    // The score is stored low byte first. The cast to unsigned keeps sign bits out of the shift:
    // -3 is 0xfffd and gives fd ff.
    r.append(char(uint16_t(score) & 0xff));
    r.append(char(uint16_t(score) >> 8));
    return r;
}

// Gives each score a name by its position, so a test can follow a record by its initial after
// places shift. Takes five scores at most, as names has five entries.
QByteArray table(std::initializer_list<int16_t> scores)
{
    QByteArray out;
    const char* names[] = {"AAAAAAAAAA", "BBBBBBBBBB", "CCCCCCCCCC", "DDDDDDDDDD", "EEEEEEEEEE"};
    int i = 0;
    for (int16_t s : scores)
        out += record(names[i++], s);
    return out;
}

// Ends a flight of `distance` and runs the new game that offers it.
void offer(Game& g, int16_t distance)
{
    g.fom().st.distance = distance;
    g.fom().mnu2.click();
}

std::vector<int16_t> scores(FOM& f)
{
    std::vector<int16_t> out;
    for (const auto& r : f.st.ranking)
        out.push_back(r.score);
    return out;
}

// An empty name and one that starts with NUL both count as never filled and give '-'.
std::string initials(FOM& f)
{
    std::string out;
    for (const auto& r : f.st.ranking)
        out += r.name.isEmpty() || r.name[0] == QChar(0) ? '-' : char(r.name[0].toLatin1());
    return out;
}

} // namespace

TEST(RankingCheck, WhoEntersAndWhere)
{
    struct Case {
        const char* what;
        QByteArray file;
        int16_t distance;
        std::vector<int16_t> scoresAfter;
        std::string initialsAfter;   // N for the new entry, - for never filled
        int prompts;
    };
    // The table is scanned from the top, and the first place whose score is not above the distance
    // is taken; that record and those below move down one and the last drops out. With 500, 400,
    // 300, 200, 100 and a distance of 300, place 2 is taken, the old 300 and 200 move down and 100
    // is lost. Beating 30 is a separate condition, needed even when the table is empty.
    const Case cases[] = {
        {"empty table, 31 takes place 0", {}, 31, {31, 0, 0, 0, 0}, "N----", 1},
        {"exactly 30 never enters", {}, 30, {0, 0, 0, 0, 0}, "-----", 0},
        {"equal to place 2, below place 1", table({500, 400, 300, 200, 100}), 300,
         {500, 400, 300, 300, 200}, "ABNCD", 1},
        {"below all", table({500, 400, 300, 200, 100}), 99, {500, 400, 300, 200, 100}, "ABCDE", 0},
        {"above all", table({500, 400, 300, 200, 100}), 600, {600, 500, 400, 300, 200}, "NABCD", 1},
        {"place 4 replaces only place 4", table({500, 400, 300, 200, 100}), 150,
         {500, 400, 300, 200, 150}, "ABCDN", 1},
        {"unsorted: the first place not above the distance", table({50, 900, 40, 900, 10}), 60,
         {60, 50, 900, 40, 900}, "NABCD", 1},
        {"negative scores are scores", table({-5, -6, -7, -8, -9}), 31, {31, -5, -6, -7, -8}, "NABCD", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        if (!c.file.isEmpty())
            g.writeFile("scr.dat", c.file);
        g.start();
        // Queued before offer(), because the click inside it is what brings up the name box. Cases
        // without a prompt leave the answer unused.
        g.dialogs.answers.push_back(QStringLiteral("N"));
        offer(g, c.distance);
        EXPECT_EQ(scores(g.fom()), c.scoresAfter);
        EXPECT_EQ(initials(g.fom()), c.initialsAfter);
        EXPECT_EQ(int(g.dialogs.shown.size()), c.prompts);
    }
}

TEST(RankingCheck, PromptTextAndTitleCountPlacesFromOne)
{
    struct Case { int16_t distance; const char* place; };
    for (Case c : {Case{600, "1"}, Case{150, "5"}}) {
        Game g;
        g.writeFile("scr.dat", table({500, 400, 300, 200, 100}));
        g.start();
        offer(g, c.distance);
        ASSERT_EQ(g.dialogs.shown.size(), 1u);
        const ShownBox& box = g.dialogs.shown[0];
        EXPECT_EQ(box.kind, ShownBox::Input);
        // The place in the prompt is the index plus one: 600 takes index 0 and reads "1", 150
        // takes index 4 and reads "5". The ranking box tested below counts from zero instead.
        EXPECT_EQ(box.text, QString::fromLatin1(c.place)
                                + QStringLiteral("位を取りました。\r\nなんて長い距離でしょう、\r\n名前を入れてね！（半角10文字）"));
        EXPECT_EQ(box.title, QString::fromLatin1(c.place) + QStringLiteral("位"));
    }
}

TEST(RankingCheck, TypedNameIsFittedToTenCharacters)
{
    struct Case { std::optional<QString> typed; QString held; };
    const Case cases[] = {
        {std::nullopt, QString(10, ' ')},                     // Cancel
        {QString(), QString(10, ' ')},                        // OK with nothing typed
        {QStringLiteral("ABC"), QStringLiteral("ABC       ")},
        {QStringLiteral("ABCDEFGHIJKL"), QStringLiteral("ABCDEFGHIJ")},
    };
    for (const Case& c : cases) {
        Game g;
        g.start();
        g.dialogs.answers.push_back(c.typed);
        offer(g, 31);
        // Cancelling does not refuse the entry: the score is stored with a name of ten spaces. 31
        // is the smallest distance that enters, and the table is empty, so the record is at place
        // 0.
        EXPECT_EQ(g.fom().st.ranking[0].name, c.held);
        EXPECT_EQ(g.fom().st.ranking[0].score, 31);
    }
}

TEST(RankingCheck, OneFlightIsOfferedOnlyOnce)
{
    Game g;
    g.start();
    offer(g, 40);
    g.fom().mnu2.click();   // the second restart offers distance 1
    EXPECT_EQ(g.dialogs.shown.size(), 1u);
    // Had 40 been offered again, it would have taken place 0 from its equal and the table would
    // read 40, 40, 0, 0, 0.
    EXPECT_EQ(scores(g.fom()), (std::vector<int16_t>{40, 0, 0, 0, 0}));
}

TEST(RankingBox, ShowsEveryPlaceCountedFromZero)
{
    Game g;
    // Two records make 24 bytes instead of the full 60; the three places the file does not cover
    // must still be listed.
    QByteArray file = record("ABC       ", 120) + record("XY        ", -3);
    g.writeFile("scr.dat", file);
    g.start();
    g.fom().mnu3.click();
    ASSERT_EQ(g.dialogs.shown.size(), 1u);
    const ShownBox& box = g.dialogs.shown[0];
    EXPECT_EQ(box.kind, ShownBox::Message);
    EXPECT_EQ(box.title, QStringLiteral("ホシワタリ"));
    const QString empty = QString(10, ' ') + "(0)";
    EXPECT_EQ(box.text, QStringLiteral("\r\n0・・・ABC       (120)\r\n1・・・XY        (-3)\r\n2・・・") + empty
                            + QStringLiteral("\r\n3・・・") + empty + QStringLiteral("\r\n4・・・") + empty);
}

TEST(ScoreRecord, BytesOfARecord)
{
    struct Case { RankRecord r; QByteArray bytes; };
    // The name fills ten bytes, not ten characters, and the score follows in two. "A" and four
    // full-width characters take 1 + 8 = 9 bytes; a fifth would need two more, so a space fills
    // the tenth. A character the encoding lacks becomes one '?', even the emoji, which is two
    // QChars. A default record gives twelve zero bytes, not spaces.
    const Case cases[] = {
        {{QStringLiteral("ABC       "), 120}, QByteArray::fromHex("414243202020202020207800")},
        {{}, QByteArray(12, '\0')},
        {{QStringLiteral("ｱｲｳ       "), -2}, QByteArray::fromHex("b1b2b320202020202020feff")},
        // Full-width: five fit in ten bytes, the rest is cut.
        {{QStringLiteral("漢字漢字漢字漢字漢字"), 30000}, QByteArray::fromHex("8abf8e9a8abf8e9a8abf3075")},
        // Never half a double-byte character: cut before it, pad with a space.
        {{QStringLiteral("A漢字漢字漢字漢字漢"), 1}, QByteArray::fromHex("418abf8e9a8abf8e9a200100")},
        {{QStringLiteral("😀é€      "), 5}, QByteArray::fromHex("3f3f3f20202020202020") + QByteArray::fromHex("0500")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r.name.toStdString());
        EXPECT_EQ(score_record::encode(c.r).toHex(), c.bytes.toHex());
    }
    // Read back: a short field is padded with spaces.
    EXPECT_EQ(score_record::decode(QByteArray::fromHex("8abf8e9a202020202020ffff")),
              (RankRecord{QStringLiteral("漢字") + QString(8, ' '), -1}));
    // Zero bytes come back as a default record, so a never-filled place stays distinct from one
    // named with ten spaces.
    EXPECT_EQ(score_record::decode(QByteArray(12, '\0')), RankRecord{});
}

TEST(ScoreFile, FirstRunCreatesTheFileAndCloseWritesFiveEmptyRecords)
{
    Game g;
    g.start();
    EXPECT_TRUE(QFile::exists(g.file("scr.dat")));
    EXPECT_EQ(g.readFile("scr.dat").size(), 0) << "created empty, written only at close";
    g.fom().requestClose();
    // Five records of 12 bytes each are written even though no place was ever filled.
    EXPECT_EQ(g.readFile("scr.dat"), QByteArray(60, '\0'));
}

TEST(ScoreFile, AnEntryIsWrittenAtCloseAndReadByTheNextRun)
{
    {
        Game g;
        g.start();
        g.dialogs.answers.push_back(QStringLiteral("ABC"));
        offer(g, 120);
        g.fom().requestClose();
        // The entry is the first 12 of 60 bytes: "ABC", seven spaces, then 120 as 78 00. The other
        // 48 bytes are the four places still empty.
        EXPECT_EQ(g.readFile("scr.dat").left(12).toHex(), "414243202020202020207800");
        EXPECT_EQ(g.readFile("scr.dat").mid(12), QByteArray(48, '\0'));
    }
}

TEST(ScoreFile, AFlightNotYetOfferedIsLostAtClose)
{
    Game g;
    g.start();
    g.fom().st.distance = 500;   // a flight still on its closing pages
    // Closing does not offer the distance by itself; without the mnu2 click, 500 neither prompts
    // nor reaches the table.
    g.fom().requestClose();
    EXPECT_EQ(g.readFile("scr.dat"), QByteArray(60, '\0'));
    EXPECT_TRUE(g.dialogs.shown.empty());
}

TEST(ScoreFile, AnErrorThatEndsTheGameStillWritesTheTable)
{
    Game g;
    g.start();
    // Removed only after start(), so that the game comes up normally and the missing picture is
    // met during the restart.
    g.removeFile("stt.bmp");
    g.dialogs.answers.push_back(QStringLiteral("ABC"));
    offer(g, 120);   // the name is entered, then the title picture is missing
    // The error ends the game with code 1 and no requestClose() is called, yet the table is on
    // disk.
    EXPECT_EQ(g.endedWith, std::vector<int>{1});
    EXPECT_EQ(g.readFile("scr.dat").left(12).toHex(), "414243202020202020207800");
    // The name box comes first and the error box second, which shows that the entry was made
    // before the failure.
    ASSERT_EQ(g.dialogs.shown.size(), 2u);
    EXPECT_EQ(g.dialogs.shown[1].kind, ShownBox::Error);
}
