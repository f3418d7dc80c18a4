// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/session/command_line.h"

#include "platform/session/error_text.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstring>

namespace platform {

namespace {

// Qt 6's own options (QGuiApplication, QApplication and the X11 platform),
// each also written with two dashes.
const char* const kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowtitle", "title", "qwindowicon", "icon", "session", "display", "name", "visual",
    "style", "stylesheet", "qmljsdebugger",
};
const char* const kQtSwitches[] = {"reverse", "nograb", "dograb", "widgetcount", "testability"};
// Given as -option=value.
const char* const kQtJoinedOptions[] = {"style=", "stylesheet=", "qmljsdebugger="};

bool isOneOf(const char* name, const auto& list)
{
    for (const char* known : list)
        if (std::strcmp(name, known) == 0)
            return true;
    return false;
}

bool isJoinedQtOption(const char* name)
{
    for (const char* known : kQtJoinedOptions)
        if (std::strncmp(name, known, std::strlen(known)) == 0)
            return true;
    return false;
}

// An argument's bytes as text. Bytes that are not UTF-8 (0x80 to 0xFF)
// have no character: each is kept as the lone surrogate U+DC00 + byte, so
// that the line shows the byte itself (\xFF) rather than a replacement mark.
QString argumentText(const char* arg)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(arg);
    const std::size_t size = std::strlen(arg);
    QString text;
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        // The length of the sequence and the smallest code point it may
        // carry (shorter forms and surrogates are not UTF-8).
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        char32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length != 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            point = (point << 6) | (bytes[i + k] & 0x3F);
        }
        constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && point >= smallest[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
        if (!valid) {
            text += QChar(char16_t(0xDC00 + lead));
            ++i;
            continue;
        }
        text += QString::fromUcs4(&point, 1);
        i += length;
    }
    return text;
}

} // namespace

CommandLine readCommandLine(int argc, char** argv)
{
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // The end of the options; the game takes nothing after it either.
        if (std::strcmp(arg, "--") == 0)
            return i + 1 < argc ? CommandLine{CommandLine::Unknown, argumentText(argv[i + 1]), {}} : line;
        const GameOption* option = nullptr;
        for (const GameOption& known : kGameOptions)
            if (std::strcmp(arg, known.name) == 0)
                option = &known;
        if (option && option->asked != CommandLine::Play)
            return {option->asked, {}, {}};
        if (option) {
            line.soundCues = option->soundCues;
            continue;
        }
        const char* name = arg[0] == '-' ? arg + (arg[1] == '-' ? 2 : 1) : nullptr;
        if (name && isOneOf(name, kQtOptionsWithValue)) {
            ++i;   // its value, whatever it looks like
            continue;
        }
        if (name && (isOneOf(name, kQtSwitches) || isJoinedQtOption(name)))
            continue;
        return {CommandLine::Unknown, argumentText(arg), {}};
    }
    return line;
}

QString usageText(const QString& scoreFile)
{
    const QString ranking = scoreFile.isEmpty() ? QCoreApplication::translate("CommandLine", "（ホームフォルダーが分からないため、ありません）") : scoreFile;
    return QCoreApplication::translate("CommandLine",
               "使い方: hoshiwatari [--sound-cues | --no-sound-cues] [--help | --version]\n"
               "ホシワタリは、ろうの翼のミルテオをマウスのクリック（スペースキーや Enter キーでも）で羽ばたかせ、星まで飛ばすゲームです。\n"
               "  --sound-cues     飛ぶ高さを音の高さで、翼が溶ける高さと落ちる高さの近くを警告音で知らせます\n"
               "                   （今回だけ。ふだんはスクリーンリーダーが動いているあいだ鳴ります）\n"
               "  --no-sound-cues  スクリーンリーダーが動いていても、今回はその音を鳴らしません\n"
               "  --help           この説明を表示して終わります\n"
               "  --version        バージョンを表示して終わります\n"
               "その音はゲームのメニュー「オプション」の「音の手がかり」で入れたり切ったりでき、\n"
               "「音の手がかりの大きさ」で大きさを選べます。そこで選んだことは次に遊ぶときも続きます。\n"
               "Qt のオプション（-platform、-display など）も使えます。\n"
               "ランキングのファイル: %1\n"
               "くわしくはマニュアルの hoshiwatari(6) を見てください（man 6 hoshiwatari）。\n")
        .arg(ranking);
}

QString versionText(const QString& versionBox)
{
    QString line = versionBox;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return line + QCoreApplication::translate("CommandLine", "\nMIT ライセンスのフリーソフトウェアです。Copyright (c) 2026 ホシワタリ開発チーム\n");
}

namespace {

QString hex(QChar c, int digits)
{
    return QString::number(c.unicode(), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// The argument as the line shows it.
QString shownArgument(const QString& argument)
{
    // What a terminal would act on (escape sequences, line breaks, the
    // marks that turn text around) is written out, and so is the backslash
    // that starts each such escape.
    QString shown;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument[i];
        const QChar::Category kind = c.category();
        const bool lone = c.isLowSurrogate() && (i == 0 || !argument[i - 1].isHighSurrogate());
        if (c == QLatin1Char('\\'))
            shown += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            shown += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            shown += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            shown += QStringLiteral("\\r");
        else if (lone && c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)   // a byte that is not UTF-8
            shown += QStringLiteral("\\x") + hex(QChar(c.unicode() - 0xDC00), 2);
        else if (c.unicode() < 0x80 && kind == QChar::Other_Control)
            shown += QStringLiteral("\\x") + hex(c, 2);
        else if (kind == QChar::Other_Control || kind == QChar::Other_Format)
            shown += QStringLiteral("\\u") + hex(c, 4);
        else
            shown += c;
    }
    return shown;
}

} // namespace

QString unknownArgumentText(const QString& argument)
{
    return QCoreApplication::translate("CommandLine", "hoshiwatari: 「%1」という指定は使えません（使い方は hoshiwatari --help）。\n")
        .arg(shownArgument(argument));
}

QString outputFailedText(int err)
{
    return QCoreApplication::translate("CommandLine", "hoshiwatari: 標準出力に書き出すことができません（%1）。\n").arg(reasonForError(err));
}

QString runningProgramFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

} // namespace platform
