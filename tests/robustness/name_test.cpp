// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Whatever the player types at the name prompt: the score file keeps it in
// ten bytes cut on a character boundary, and the ranking box shows it back,
// in this game and in the next one that reads the file.

#include "robust_support.h"

#include <gtest/gtest.h>
#include <optional>

using namespace robust;
using testing_support::Game;
using testing_support::ShownBox;

namespace {

// Code points above U+FFFF become surrogate pairs, so one emoji takes two QChars here. The length
// is passed on, so the text need not end in a NUL.
QString ucs4(std::u32string_view s)
{
    return QString::fromUcs4(s.data(), qsizetype(s.size()));
}

QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

// Each case plays two games. The first takes the typed name through the prompt, shows it in the
// ranking box and closes; the second starts from the bytes the first left in scr.dat. So the name
// is checked in memory, on disk and read back.
TEST(Names, StoredInTenBytesAndShownBack)
{
    struct Case {
        const char* what;
        std::optional<QString> typed;     // nullopt: Cancel
        // Twenty lower-case hex digits, since they are compared with the output of toHex().
        const char* bytesHex;             // the name's 10 bytes in the file
        // Ten characters padded with spaces, not ten bytes, so it can hold more than the file: six
        // full-width characters stay here while only five reach the disk.
        std::optional<QString> held;      // what this game's box shows; nullopt: not checked
        QString reread;                   // what the next game reads
    };
    // One character to the ten-character cut but two QChars in the string: ten of them have a
    // size() of 20, and each is written as the single byte 3f.
    const QString emoji = ucs4(U"\U0001F600");
    // Two limits apply in turn: ten characters in memory, then ten bytes in the file. "A漢字漢字漢" is
    // six characters, held with four spaces; on disk A and four kanji take 1 + 4 * 2 = 9 bytes,
    // the fifth kanji would need bytes 10 and 11, so a space fills the tenth. Read back, that is
    // five characters and five spaces.
    const Case cases[] = {
        {"Cancel", std::nullopt, "20202020202020202020", spaces(10), spaces(10)},
        {"empty", QString(), "20202020202020202020", spaces(10), spaces(10)},
        {"10 half-width", "ABCDEFGHIJ", "4142434445464748494a", "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"11 half-width", "ABCDEFGHIJK", "4142434445464748494a", "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"11 half-width katakana", "ｱｲｳｴｵｶｷｸｹｺｻ", "b1b2b3b4b5b6b7b8b9ba", "ｱｲｳｴｵｶｷｸｹｺ", "ｱｲｳｴｵｶｷｸｹｺ"},
        {"five full-width fill the ten bytes", "ホシワタリ", "837a8356838f835e838a", "ホシワタリ" + spaces(5),
         "ホシワタリ" + spaces(5)},
        {"the sixth full-width does not fit", "漢字漢字漢字", "8abf8e9a8abf8e9a8abf", "漢字漢字漢字" + spaces(4),
         "漢字漢字漢" + spaces(5)},
        {"no half of a double-byte character", "A漢字漢字漢", "418abf8e9a8abf8e9a20", "A漢字漢字漢" + spaces(4),
         "A漢字漢字" + spaces(5)},
        {"full-width space and digits", "　１２３", "81408250825182522020", "　１２３" + spaces(6),
         "　１２３" + spaces(6)},
        {"emoji", emoji + "ABC", "3f414243202020202020", emoji + "ABC" + spaces(6), "?ABC" + spaces(6)},
        {"an emoji as the tenth character stays whole", "ABCDEFGHI" + emoji + "X", "4142434445464748493f",
         "ABCDEFGHI" + emoji, "ABCDEFGHI?"},
        {"eleven emoji", emoji.repeated(11), "3f3f3f3f3f3f3f3f3f3f", emoji.repeated(10), QString(10, '?')},
        // Only printable characters are taken: each control character is a space.
        {"control characters", QStringLiteral("A\tB\nC\x01\x1b"), "41204220432020202020",
         "A B C" + spaces(5), "A B C" + spaces(5)},
        {"a NUL inside", QStringLiteral("A") + QChar(0) + QStringLiteral("B"), "41204220202020202020",
         "A B" + spaces(7), "A B" + spaces(7)},
        {"CR LF", QStringLiteral("AB\r\nCD"), "41422020434420202020", "AB  CD" + spaces(4),
         "AB  CD" + spaces(4)},
        {"SOH, DEL and a C1 control", QStringLiteral("\x01X\x7fY") + QChar(0x85), "20582059202020202020",
         " X Y" + spaces(6), " X Y" + spaces(6)},
        {"line and paragraph separators", QStringLiteral("A") + QChar(0x2028) + "B" + QChar(0x2029),
         "41204220202020202020", "A B" + spaces(7), "A B" + spaces(7)},
        {"controls past the tenth character count before the cut", QStringLiteral("\t\t\t\t\t\t\t\t\tAB"),
         "20202020202020202041", spaces(9) + "A", spaces(9) + "A"},
        {"characters code page 932 lacks", "é한Ω€", "3f3f83b63f2020202020", "é한Ω€" + spaces(6),
         "??Ω?" + spaces(6)},
        {"backslash and tilde stay themselves", "\\~", "5c7e2020202020202020", "\\~" + spaces(8),
         "\\~" + spaces(8)},
        {"a lone surrogate", QString(QChar(0xD800)) + "Z", "3f5a2020202020202020", std::nullopt,
         "?Z" + spaces(8)},
        {"a leading zero-width no-break space is a character too", QString(QChar(0xFEFF)) + "ABC",
         "3f414243202020202020", QString(QChar(0xFEFF)) + "ABC" + spaces(6), "?ABC" + spaces(6)},
        {"ten thousand characters", QString(10000, 'W'), "57575757575757575757", QString(10, 'W'),
         QString(10, 'W')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the block because it must outlive the first game, which is destroyed
        // before the next one starts.
        QByteArray file;
        {
            Game g;
            g.start();
            // Queued before the offer, because the prompt opens and is answered inside it.
            g.dialogs.answers.push_back(c.typed);
            // There is no scr.dat yet, so the table holds only zeros and 500 takes first place.
            offer(g, 500);
            ASSERT_EQ(boxes(g, ShownBox::Input).size(), 1u);
            g.fom().mnu3.click();
            const auto shown = boxes(g, ShownBox::Message);
            ASSERT_EQ(shown.size(), 1u);
            // The box's text is skipped for the lone surrogate; that case rests on the file's
            // bytes and on what the next game reads.
            if (c.held) {
                EXPECT_TRUE(shown[0].text.contains(rankingLine(0, *c.held, 500))) << shown[0].text.toStdString();
            }
            g.fom().requestClose();
            EXPECT_EQ(g.endedWith, std::vector<int>{0});
            file = g.readFile("scr.dat");
        }
        // Five records of 12 bytes: a ten-byte name and a two-byte score.
        ASSERT_EQ(file.size(), 60);
        // The score is stored low byte first: 500 is 0x01F4, hence f4 01.
        EXPECT_EQ(file.left(12).toHex().toStdString(), std::string(c.bytesHex) + "f401");
        // The four places below the new entry stay untouched, 4 * 12 zero bytes.
        EXPECT_EQ(file.mid(12), QByteArray(48, '\0'));

        Game next;
        next.writeFile("scr.dat", file);
        next.start();
        EXPECT_EQ(next.fom().st.ranking[0].name, c.reread);
        EXPECT_EQ(next.fom().st.ranking[0].score, 500);
        next.fom().mnu3.click();
        // Exactly one box in the whole second game: reading the stored name back brings up no
        // error box before the ranking.
        ASSERT_EQ(next.dialogs.shown.size(), 1u);
        EXPECT_TRUE(next.dialogs.shown[0].text.contains(rankingLine(0, c.reread, 500)))
            << next.dialogs.shown[0].text.toStdString();
    }
}

// The ranking box keeps one line per place whatever the names hold: every
// control character of a stored name shows as a space there, and the file
// keeps its bytes.
TEST(Names, ControlCharactersFromTheFileShowAsSpaces)
{
    struct Case {
        const char* what;
        // Built with an explicit length, as a NUL would otherwise end the name early. A hex escape
        // followed by letters A to F is split into two literals, or those letters would be read as
        // more hex digits.
        QByteArray name;   // the 10 bytes at place 1
        QString shown;
    };
    const Case cases[] = {
        {"TAB", QByteArray("AB\tCD     ", 10), "AB CD" + spaces(5)},
        {"SOH", QByteArray("\x01" "ABCDEFGHI", 10), " ABCDEFGHI"},
        {"CR LF", QByteArray("AB\r\nCDEFGH", 10), "AB  CDEFGH"},
        {"a lone CR and a lone LF", QByteArray("\rAB\nCDEFGH", 10), " AB CDEFGH"},
        {"DEL", QByteArray("ABC\x7f" "DEFGHI", 10), "ABC DEFGHI"},
        {"ESC and the last control", QByteArray("\x1b\x1f" "ABCDEFGH", 10), "  ABCDEFGH"},
        {"NULs", QByteArray("AB\0\0\0\0\0\0\0\0", 10), "AB" + spaces(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The neighbours have plain names and the scores fall from 500 to 100, so a line broken by
        // the odd name shows up as a shift in the places after it.
        const QByteArray before = record("AAAAAAAAAA", 500) + record(c.name, 400) + record("CCCCCCCCCC", 300)
                                  + record("DDDDDDDDDD", 200) + record("EEEEEEEEEE", 100);
        Game g;
        g.writeFile("scr.dat", before);
        g.start();
        g.fom().mnu3.click();
        const auto shown = boxes(g, ShownBox::Message);
        ASSERT_EQ(shown.size(), 1u);
        // The text starts with a line break, so five places give six parts, the first one empty. A
        // CR LF let through from a name would make a seventh.
        const QStringList lines = shown[0].text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 6) << shown[0].text.toStdString();
        EXPECT_EQ(lines[0], QString());
        EXPECT_EQ(lines[1], rankingLine(0, "AAAAAAAAAA", 500));
        EXPECT_EQ(lines[2], rankingLine(1, c.shown, 400));
        EXPECT_EQ(lines[3], rankingLine(2, "CCCCCCCCCC", 300));
        // Catches what the split cannot: a lone CR or LF, a TAB or a DEL left inside a line. The
        // box's own line breaks are already gone from the parts.
        for (const QString& line : lines)
            for (QChar ch : line)
                EXPECT_NE(ch.category(), QChar::Other_Control) << line.toStdString();
        g.fom().requestClose();
        // The spaces exist only in what is shown; closing the game must not write them over the
        // stored control characters.
        EXPECT_EQ(g.readFile("scr.dat").toHex().toStdString(), before.toHex().toStdString());
    }
}
