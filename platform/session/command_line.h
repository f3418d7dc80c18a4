// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The command line. The game itself takes no arguments but the switch of
// its sound cues; like any program on the path it answers --help and
// --version (without a display: they are read before Qt starts), and it
// refuses what it does not know rather than start as if nothing had been
// said. Qt's own options (-platform, -display, -style…) are left for Qt.

#include <QString>

#include <optional>

namespace platform {

struct CommandLine {
    enum Asked { Play, Help, Version, Unknown } asked = Play;
    // The argument not understood; a byte of it that is not UTF-8 is the
    // lone surrogate U+DC00 + byte, and is shown as \xFF.
    QString unknown;
    // --sound-cues (true) or --no-sound-cues (false), the last one given;
    // nullopt: neither, the cues follow the screen reader.
    std::optional<bool> soundCues;
};

// The game's own options, as the command line reads them: what each asks
// for, and for the cues' switch, which way. The manual pages, --help and the
// README name each of them (a unit test holds them to it).
struct GameOption {
    const char* name;
    CommandLine::Asked asked;
    std::optional<bool> soundCues;
};
inline constexpr GameOption kGameOptions[] = {
    {"--sound-cues", CommandLine::Play, true},
    {"--no-sound-cues", CommandLine::Play, false},
    {"--help", CommandLine::Help, std::nullopt},
    {"--version", CommandLine::Version, std::nullopt},
};

// The first argument that is not one of Qt's (with its value) decides;
// "--" ends the options, and an argument after it is one the game does not
// know.
CommandLine readCommandLine(int argc, char** argv);

// The texts printed for each: the usage, with the file that keeps this
// copy's ranking (empty: not known); the version, from the words of the
// version box; the line for an argument not understood, its control
// characters written out as escapes; the line for an answer that could not
// be written (errno `err`).
QString usageText(const QString& scoreFile);
QString versionText(const QString& versionBox);
QString unknownArgumentText(const QString& argument);
QString outputFailedText(int err);

// The folder of the running program, as Qt will later report it.
QString runningProgramFolder();

} // namespace platform
