// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The player's language: the first of the desktop's languages that the game
// speaks, its catalogue loaded beside the program, Qt's own buttons in the
// same language, and Japanese whenever no catalogue fits.

#include "platform/session/language.h"
#include "test_platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/stat.h>

using testing_support::Game;

namespace {

// Checks the choice of language at three depths: the bare choosing function with a made-up answer
// to which catalogues exist, a GameLanguage object over three kinds of folder, and a whole game
// played in English. This helper asks Qt for a text the way translated code does, so it sees
// whatever translators are installed at that moment and gets the source text back when none
// answers. Installed translators belong to the whole process, so a GameLanguage must live as long
// as its texts are checked and be gone before the next case.
QString words(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

TEST(Language, TheFirstOfTheDesktopsLanguagesThatTheGameSpeaksDecides)
{
    struct Case {
        QStringList desktop;
        const char* chosen;
    };
    // As QLocale::uiLanguages() gives them for LANG, LC_MESSAGES or LANGUAGE.
    const std::vector<Case> cases = {
        {{"en-US", "en-Latn-US", "en"}, "en"},
        {{"en-GB", "en-Latn-GB", "en"}, "en"},
        {{"ja-JP", "ja-Jpan-JP", "ja"}, "ja"},
        {{"C"}, "ja"},
        {{}, "ja"},
        {{"fr-FR", "fr-Latn-FR", "fr"}, "ja"},
        {{"fr", "fr-Latn-FR", "fr-FR", "en", "en-Latn-US", "en-US"}, "en"},
        {{"ja", "en"}, "ja"},
        {{"de-DE", "ja-JP", "en-US"}, "ja"},
        {{"und", "en"}, "en"},
    };
    // Says no to "ja" as well, yet {"ja", "en"} must give "ja": Japanese is the language of the
    // source texts and needs no catalogue to be chosen.
    const auto hasEnglish = [](const QString& language) { return language == QLatin1String("en"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop.join(QLatin1Char(':')).toStdString());
        EXPECT_EQ(platform::chooseLanguage(c.desktop, hasEnglish), QString::fromLatin1(c.chosen));
        // Without the English catalogue, English is one the game does not have.
        EXPECT_EQ(platform::chooseLanguage(c.desktop, [](const QString&) { return false; }), QStringLiteral("ja"));
    }
}

// LANGUAGE counts only beside a locale that is not C: gettext ignores it in
// the C and POSIX locales, and many desktops set it whatever the locale.
TEST(Language, LanguageIsIgnoredWhenTheLocaleForMessagesIsCOrPosix)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        bool desktopsLanguagesCount;
    };
    const std::vector<Case> cases = {
        {"", "", "C.UTF-8", false},
        {"", "", "C", false},
        {"", "", "POSIX", false},
        {"", "", "C.utf8", false},
        {"", "", "", false},   // nothing set: the C locale
        {"C", "", "en_US.UTF-8", false},   // LC_ALL first
        {"", "POSIX", "en_US.UTF-8", false},   // then LC_MESSAGES
        {"", "", "en_US.UTF-8", true},
        {"", "", "ja_JP.UTF-8", true},
        {"en_GB.UTF-8", "", "C.UTF-8", true},
        {"", "fr_FR.UTF-8", "C", true},
        {"", "", "Cy_GB.UTF-8", true},   // a name that starts with C is not C
    };
    // As Qt reads LANGUAGE=en_US:en.
    const QStringList desktop = {QStringLiteral("en-US"), QStringLiteral("en")};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + c.lcAll + " LC_MESSAGES=" + c.lcMessages + " LANG=" + c.lang);
        const auto variable = [&c](const char* name) {
            const std::string n = name;
            return QByteArray(n == "LC_ALL" ? c.lcAll : n == "LC_MESSAGES" ? c.lcMessages : n == "LANG" ? c.lang : "");
        };
        EXPECT_EQ(platform::desktopLanguages(desktop, variable),
                  c.desktopsLanguagesCount ? desktop : QStringList{QStringLiteral("C")});
    }
}

TEST(Language, TheCatalogueBesideTheProgramAndQtsButtonsFollowTheLanguage)
{
    QFile built(QStringLiteral(HW_CATALOGUE_DIR "/hoshiwatari_en.qm"));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray english = built.readAll();
    ASSERT_GT(english.size(), 1000);
    // Catalogues that Qt's reader takes, but that garble or mix the texts
    // (or crash the reader), beside the one that is no catalogue at all.
    QByteArray flipped = english;
    flipped[english.size() / 2] = char(flipped[english.size() / 2] ^ 0x40);
    QByteArray zeroed = english;
    zeroed.replace(english.size() / 3, 16, QByteArray(16, '\0'));
    QTemporaryDir empty, piped;
    ASSERT_TRUE(empty.isValid() && piped.isValid());
    ASSERT_EQ(::mkfifo(QFile::encodeName(piped.filePath(QStringLiteral("hoshiwatari_en.qm"))).constData(), 0600), 0);
    std::vector<std::unique_ptr<QTemporaryDir>> damaged;
    const auto folderWith = [&damaged](const QByteArray& catalogue) {
        damaged.push_back(std::make_unique<QTemporaryDir>());
        QFile file(damaged.back()->filePath(QStringLiteral("hoshiwatari_en.qm")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(catalogue) == catalogue.size());
        return damaged.back()->path();
    };

    struct Case {
        const char* what;
        QString folder;
        QStringList desktop;
        const char* name;
        QString title;
        QString cancel;   // a box's button, from Qt's own catalogue
    };
    const QString stage = QStringLiteral(HW_CATALOGUE_DIR);
    const std::vector<Case> cases = {
        {"English desktop", stage, {"en-US", "en"}, "en", "Hoshiwatari", "Cancel"},
        {"Japanese desktop", stage, {"ja-JP", "ja"}, "ja", "ホシワタリ", "キャンセル"},
        {"C locale", stage, {"C"}, "ja", "ホシワタリ", "キャンセル"},
        {"French, then English", stage, {"fr-FR", "fr", "en"}, "en", "Hoshiwatari", "Cancel"},
        {"no catalogue beside the program", empty.path(), {"en-US", "en"}, "ja", "ホシワタリ", "キャンセル"},
        {"not a catalogue", folderWith("not a catalogue at all"), {"en-US", "en"}, "ja", "ホシワタリ", "キャンセル"},
        {"one byte changed", folderWith(flipped), {"en-US", "en"}, "ja", "ホシワタリ", "キャンセル"},
        {"bytes zeroed", folderWith(zeroed), {"en-US", "en"}, "ja", "ホシワタリ", "キャンセル"},
        {"cut short by a byte", folderWith(english.chopped(1)), {"en-US", "en"}, "ja", "ホシワタリ", "キャンセル"},
        {"a byte more", folderWith(english + '\0'), {"en-US", "en"}, "ja", "ホシワタリ", "キャンセル"},
        {"a pipe in its place", piped.path(), {"en-US", "en"}, "ja", "ホシワタリ", "キャンセル"},
        {"the catalogue copied", folderWith(english), {"en-US", "en"}, "en", "Hoshiwatari", "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            platform::GameLanguage language(c.folder, c.desktop);
            language.install();
            EXPECT_EQ(language.name(), QString::fromLatin1(c.name));
            EXPECT_EQ(words("Window", "ホシワタリ"), c.title);
            EXPECT_EQ(words("QPlatformTheme", "Cancel"), c.cancel);
        }
        // Gone with the object: the next case starts from the game's own words.
        EXPECT_EQ(words("Window", "ホシワタリ"), QStringLiteral("ホシワタリ"));
    }
}

TEST(Language, AGameInEnglishShowsItsWindowMenusAndPagesInEnglish)
{
    // Declared before the game and so destroyed after it. The list has no plain "en": the regional
    // tag alone must lead to the English catalogue.
    platform::GameLanguage language(QStringLiteral(HW_CATALOGUE_DIR), {QStringLiteral("en-US")});
    language.install();
    Game g;
    g.start();
    EXPECT_EQ(g.fom().window.windowTitle(), QStringLiteral("Hoshiwatari"));
    const std::vector<std::pair<QString, QString>> items = {
        {g.fom().playmnu1[0].caption(), "How to Play"},   {g.fom().playmnu1[1].caption(), "Version"},
        {g.fom().mnu1[0].caption(), "Music"},             {g.fom().mnu1[1].caption(), "Endless Mode"},
        {g.fom().mnu1[2].caption(), "Background Effects"}, {g.fom().mnu2.caption(), "Restart"},
        {g.fom().mnu3.caption(), "Ranking"},
    };
    for (const auto& [shown, expected] : items)
        EXPECT_EQ(shown, expected);
    g.clickLabel();
    EXPECT_EQ(g.fom().LBl.text(),
              QStringLiteral("\r\nOnce upon a time\r\nthere was a young man\r\nwho dreamed of the far night sky."));
    g.fom().playmnu1[0].click();
    // Stops the test here if no box came up, since back() on an empty vector is undefined.
    ASSERT_FALSE(g.dialogs.shown.empty());
    EXPECT_EQ(g.dialogs.shown.back().title, QStringLiteral("Hoshiwatari"));
    EXPECT_TRUE(g.dialogs.shown.back().text.startsWith(QStringLiteral("Click the mouse and Miruteo beats his wings.\r\n")))
        << g.dialogs.shown.back().text.toStdString();
}
