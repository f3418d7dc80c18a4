// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// What the command line asks for: the game, its usage, its version, or an
// argument it does not know; Qt's own options and their values pass.

#include "platform/session/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using platform::CommandLine;

TEST(CommandLine, QtsOptionsPassTheGamesAreAnsweredTheRestRefused)
{
    struct Case {
        std::vector<const char*> args;
        CommandLine::Asked asked;
        const char* unknown;
        std::optional<bool> soundCues = std::nullopt;
    };
    const std::vector<Case> cases = {
        {{}, CommandLine::Play, ""},
        {{"--help"}, CommandLine::Help, ""},
        {{"--version"}, CommandLine::Version, ""},
        {{"--version", "--help"}, CommandLine::Version, ""},
        {{"-platform", "offscreen"}, CommandLine::Play, ""},
        {{"--platform", "offscreen"}, CommandLine::Play, ""},
        {{"-display", ":1", "-style", "fusion", "-reverse"}, CommandLine::Play, ""},
        {{"-style=fusion", "-qwindowgeometry", "100x100", "-session", "abc"}, CommandLine::Play, ""},
        // A value is the option's, whatever it looks like.
        {{"-qwindowtitle", "--help"}, CommandLine::Play, ""},
        {{"-platform", "offscreen", "--help"}, CommandLine::Help, ""},
        {{"--frobnicate"}, CommandLine::Unknown, "--frobnicate"},
        {{"-platform", "offscreen", "-x"}, CommandLine::Unknown, "-x"},
        {{"-h"}, CommandLine::Unknown, "-h"},
        {{"--help=all"}, CommandLine::Unknown, "--help=all"},
        {{"scr.dat"}, CommandLine::Unknown, "scr.dat"},
        {{"-"}, CommandLine::Unknown, "-"},
        // "--" ends the options: nothing may follow, not even an option.
        {{"--"}, CommandLine::Play, ""},
        {{"-platform", "offscreen", "--"}, CommandLine::Play, ""},
        {{"--", "--help"}, CommandLine::Unknown, "--help"},
        {{"--", "scr.dat", "x"}, CommandLine::Unknown, "scr.dat"},
        {{"--help", "--"}, CommandLine::Help, ""},
        {{"-platformx"}, CommandLine::Unknown, "-platformx"},
        {{"--frobnicate", "--help"}, CommandLine::Unknown, "--frobnicate"},
        // The sound cues: asked for, refused, the last one given decides.
        {{"--sound-cues"}, CommandLine::Play, "", true},
        {{"--no-sound-cues"}, CommandLine::Play, "", false},
        {{"--sound-cues", "--no-sound-cues"}, CommandLine::Play, "", false},
        {{"--no-sound-cues", "-platform", "offscreen", "--sound-cues"}, CommandLine::Play, "", true},
        {{"-sound-cues"}, CommandLine::Unknown, "-sound-cues"},
        {{"--sound-cues=yes"}, CommandLine::Unknown, "--sound-cues=yes"},
        {{"--sound-cue"}, CommandLine::Unknown, "--sound-cue"},
        {{"-qwindowtitle", "--sound-cues"}, CommandLine::Play, ""},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("hoshiwatari")};
        QString shown;
        for (const char* a : c.args) {
            argv.push_back(const_cast<char*>(a));
            shown += QString::fromUtf8(a) + QLatin1Char(' ');
        }
        SCOPED_TRACE(shown.toStdString());
        const CommandLine line = platform::readCommandLine(int(argv.size()), argv.data());
        EXPECT_EQ(line.asked, c.asked);
        EXPECT_EQ(line.unknown.toStdString(), c.unknown);
        EXPECT_EQ(line.soundCues, c.soundCues);
    }
}

// An argument is shown as typed, except what a terminal would act on.
TEST(CommandLine, AnUnknownArgumentIsShownWithItsControlCharactersEscaped)
{
    struct Case {
        QString argument;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("--frobnicate"), "--frobnicate"},
        {QStringLiteral("ランキング"), "ランキング"},
        {QStringLiteral("\x1b[2J\x1b]0;title\x07"), "\\x1B[2J\\x1B]0;title\\x07"},
        {QStringLiteral("a\nb\tc\rd"), "a\\nb\\tc\\rd"},
        {QStringLiteral("\x7f\x01"), "\\x7F\\x01"},
        {QString(QChar(0x9b)) + QStringLiteral("31m"), "\\u009B31m"},   // the one-character CSI
        {QString(QChar(0x202e)) + QStringLiteral("txt.exe"), "\\u202Etxt.exe"},   // turns the text around
        {QStringLiteral("C:\\x1B"), "C:\\\\x1B"},   // a backslash typed is not an escape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(platform::unknownArgumentText(c.argument).toStdString(),
                  std::string("hoshiwatari: 「") + c.shown + "」という指定は使えません（使い方は hoshiwatari --help）。\n");
    }
}

// The bytes of an argument that are not UTF-8 are shown as bytes, each one
// as \xFF; what is UTF-8 is shown as typed.
TEST(CommandLine, BytesOfAnArgumentThatAreNotUtf8AreShownAsBytes)
{
    struct Case {
        const char* argument;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"\xff", "\\xFF"},
        {"a\xfe\xff" "b", "a\\xFE\\xFFb"},
        {"\x83\x89\x83\x93", "\\x83\\x89\\x83\\x93"},   // ラン in code page 932
        {"\xe3\x83", "\\xE3\\x83"},   // a sequence cut short
        {"\xe3\x83" "x", "\\xE3\\x83x"},
        {"\xc0\xaf", "\\xC0\\xAF"},   // "/" in a longer form than needed
        {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},   // a surrogate's bytes
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},   // beyond U+10FFFF
        {"ランキング", "ランキング"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},   // beyond the BMP: one character in two halves
        {"\xf0\x90\x82\x80", "\xf0\x90\x82\x80"},   // U+10080: its second half looks like a byte's mark
        {"\xc2\x80", "\\u0080"},   // valid, but a control character
        {"\\xFF", "\\\\xFF"},   // typed as text
        {"\xff\n", "\\xFF\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        std::vector<char*> argv{const_cast<char*>("hoshiwatari"), const_cast<char*>(c.argument)};
        const CommandLine line = platform::readCommandLine(int(argv.size()), argv.data());
        ASSERT_EQ(line.asked, CommandLine::Unknown);
        EXPECT_EQ(platform::unknownArgumentText(line.unknown).toStdString(),
                  std::string("hoshiwatari: 「") + c.shown + "」という指定は使えません（使い方は hoshiwatari --help）。\n");
    }
}
