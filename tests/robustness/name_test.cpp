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

QString ucs4(std::u32string_view s)
{
    return QString::fromUcs4(s.data(), qsizetype(s.size()));
}

QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

TEST(Names, StoredInTenBytesAndShownBack)
{
    struct Case {
        const char* what;
        std::optional<QString> typed;     // nullopt: Cancel
        const char* bytesHex;             // the name's 10 bytes in the file
        std::optional<QString> held;      // what this game's box shows; nullopt: not checked
        QString reread;                   // what the next game reads
    };
    const QString emoji = ucs4(U"\U0001F600");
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
        {"control characters", QStringLiteral("A\tB\nC\x01\x1b"), "4109420a43011b202020",
         QStringLiteral("A\tB\nC\x01\x1b") + spaces(3), QStringLiteral("A\tB\nC\x01\x1b") + spaces(3)},
        {"a NUL inside", QStringLiteral("A") + QChar(0) + QStringLiteral("B"), "41004220202020202020",
         QStringLiteral("A") + QChar(0) + QStringLiteral("B") + spaces(7),
         QStringLiteral("A") + QChar(0) + QStringLiteral("B") + spaces(7)},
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
        QByteArray file;
        {
            Game g;
            g.start();
            g.dialogs.answers.push_back(c.typed);
            offer(g, 500);
            ASSERT_EQ(boxes(g, ShownBox::Input).size(), 1u);
            g.fom().mnu3.click();
            const auto shown = boxes(g, ShownBox::Message);
            ASSERT_EQ(shown.size(), 1u);
            if (c.held) {
                EXPECT_TRUE(shown[0].text.contains(rankingLine(0, *c.held, 500))) << shown[0].text.toStdString();
            }
            g.fom().requestClose();
            EXPECT_EQ(g.endedWith, std::vector<int>{0});
            file = g.readFile("scr.dat");
        }
        ASSERT_EQ(file.size(), 60);
        EXPECT_EQ(file.left(12).toHex().toStdString(), std::string(c.bytesHex) + "f401");
        EXPECT_EQ(file.mid(12), QByteArray(48, '\0'));

        Game next;
        next.writeFile("scr.dat", file);
        next.start();
        EXPECT_EQ(next.fom().st.ranking[0].name, c.reread);
        EXPECT_EQ(next.fom().st.ranking[0].score, 500);
        next.fom().mnu3.click();
        ASSERT_EQ(next.dialogs.shown.size(), 1u);
        EXPECT_TRUE(next.dialogs.shown[0].text.contains(rankingLine(0, c.reread, 500)))
            << next.dialogs.shown[0].text.toStdString();
    }
}
