// SPDX-FileCopyrightText: 2027 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The papers that come with the game say what the code does: every option
// the command line reads has its entry in both manual pages, in --help (in
// both languages) and in the README, and the figures the pages give of the
// sound cues are the cues' own.

#include "media/sound_cues.h"
#include "platform/session/command_line.h"
#include "platform/session/language.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString paper(const char* path)
{
    QFile f(QStringLiteral(HW_SOURCE_DIR "/") + QLatin1String(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(f.readAll());
}

// How a manual page writes an option: every hyphen escaped.
QString roff(const char* option)
{
    return QString::fromLatin1(option).replace(QLatin1Char('-'), QStringLiteral("\\-"));
}

const char* const kPages[] = {"assets/hoshiwatari.6", "assets/hoshiwatari.ja.6"};

TEST(Papers, EveryOptionTheCommandLineReadsHasItsEntryInEachPaper)
{
    const QString readme = paper("README.md");
    for (const platform::GameOption& option : platform::kGameOptions) {
        SCOPED_TRACE(option.name);
        for (const char* page : kPages) {
            const QString text = paper(page);
            // An entry of the page's option list, and a mention in its
            // synopsis (before the first section after it).
            EXPECT_TRUE(text.contains(QStringLiteral("\n.TP\n.B ") + roff(option.name) + QLatin1Char('\n')))
                << page << " has no entry for it under its options";
            const QString synopsis = text.section(QStringLiteral("\n.SH "), 2, 2);
            ASSERT_TRUE(synopsis.startsWith(QLatin1String("SYNOPSIS")) || synopsis.startsWith(QString::fromUtf8("書式")))
                << page << ": its second section is " << synopsis.section(QLatin1Char('\n'), 0, 0).toStdString();
            EXPECT_TRUE(synopsis.contains(roff(option.name))) << page << "'s synopsis leaves it out";
        }
        for (const char* language : {"ja", "en"}) {
            // Uninstalled again as it goes out of scope.
            platform::GameLanguage catalogue(QStringLiteral(HW_CATALOGUE_DIR), {QString::fromLatin1(language)});
            catalogue.install();
            ASSERT_EQ(catalogue.name(), QString::fromLatin1(language));
            const QString usage = platform::usageText(QStringLiteral("/x/scr.dat"));
            EXPECT_TRUE(usage.contains(QStringLiteral("\n  ") + QLatin1String(option.name) + QLatin1Char(' ')))
                << "--help in " << language << " has no line for it";
            EXPECT_TRUE(usage.section(QLatin1Char('\n'), 0, 0).contains(QLatin1String(option.name)))
                << "--help's usage line in " << language << " leaves it out";
        }
        // As a word of its own: --sound-cues is not named by --no-sound-cues.
        const QRegularExpression named(QStringLiteral("(?<![\\w-])") + QRegularExpression::escape(QLatin1String(option.name))
                                       + QStringLiteral("(?![\\w-])"));
        EXPECT_TRUE(readme.contains(named)) << "the README never names it";
    }
}

// A figure the page gives, found by the words around it; -1 when the words
// are not there.
int figure(const QString& text, const QString& pattern, int group = 1)
{
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
    return m.hasMatch() ? m.captured(group).toInt() : -1;
}

TEST(Papers, TheManualPagesGiveTheSoundCuesOwnFigures)
{
    struct Figures {
        const char* page;
        QString lowTone, highTone, topReach, bottomReach;
    };
    const Figures pages[] = {
        {"assets/hoshiwatari.6", QStringLiteral(R"(from (\d+)\\ Hz at the bottom to \d+\\ Hz at the top)"),
         QStringLiteral(R"(at the bottom to (\d+)\\ Hz at the top)"), QStringLiteral(R"(starts (\d+) below the top)"),
         QStringLiteral(R"(starts (\d+) above the bottom)")},
        {"assets/hoshiwatari.ja.6", QStringLiteral(R"(下の (\d+)\\ Hz から上の \d+\\ Hz まで)"),
         QStringLiteral(R"(Hz から上の (\d+)\\ Hz まで)"), QStringLiteral(R"(上から (\d+) のところ)"),
         QStringLiteral(R"(下から (\d+) のところ)")},
    };
    for (const Figures& f : pages) {
        SCOPED_TRACE(f.page);
        const QString text = paper(f.page);
        EXPECT_EQ(figure(text, f.lowTone), std::lround(cues::kLowestToneHz)) << "the tone at the bottom";
        EXPECT_EQ(figure(text, f.highTone), std::lround(cues::kHighestToneHz)) << "the tone at the top";
        EXPECT_EQ(figure(text, f.topReach), cues::kWarningReach) << "where the high warning starts";
        EXPECT_EQ(figure(text, f.bottomReach), cues::kWarningReach) << "where the low warning starts";
    }
}

} // namespace
