// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// What the command line asks for: the game, its usage, its version, or an
// argument it does not know; Qt's own options and their values pass.

#include "platform/command_line.h"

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
        {{"--"}, CommandLine::Unknown, "--"},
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
