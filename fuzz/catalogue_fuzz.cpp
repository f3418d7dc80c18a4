// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The catalogue beside the program, as hoshiwatari_en.qm may hold anything:
// the game's loader takes it or refuses it, and then every text of the game
// reads either as the built catalogue gives it (the file is that catalogue)
// or as written in Japanese (any other file). Qt's own reader of catalogues
// crashed on some damaged ones, and garbled the texts of many more.

#include "platform/session/language.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// In a folder of its own, made once, whose name is always as long.
const QString& catalogueFolder()
{
    static const QString folder = [] {
        char dir[] = "/tmp/hw-catalogue-fuzz-XXXXXX";
        require(::mkdtemp(dir) != nullptr);
        static const std::string made = dir;
        std::atexit([] {
            ::unlink((made + "/hoshiwatari_en.qm").c_str());
            ::rmdir(made.c_str());
        });
        return QString::fromLocal8Bit(dir);
    }();
    return folder;
}

// An element's text as lrelease reads it: <byte value="xd"/> is a CR.
QString textOf(QXmlStreamReader& xml)
{
    QString text;
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == QLatin1String("byte")) {
                const QString value = xml.attributes().value(QLatin1String("value")).toString();
                text += QChar(value.startsWith(QLatin1Char('x')) ? value.mid(1).toUShort(nullptr, 16) : value.toUShort());
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return text;
}

struct Text {
    QByteArray context, source;
    QString translation;
};

// Every text of the game with its English, from the catalogue's source.
std::vector<Text> gameTexts()
{
    QFile file(QStringLiteral(HW_CATALOGUE_SOURCE));
    require(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::vector<Text> texts;
    QByteArray context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = textOf(xml).toUtf8();
        else if (xml.name() == QLatin1String("source"))
            texts.push_back({context, textOf(xml).toUtf8(), {}});
        else if (xml.name() == QLatin1String("translation"))
            texts.back().translation = textOf(xml);
    }
    require(!xml.hasError() && texts.size() > 50);
    return texts;
}

QByteArray builtCatalogue()
{
    QFile file(QStringLiteral(HW_CATALOGUE_BUILT));
    require(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The file tried: the game then reads the built catalogue's English or
// its own Japanese, never anything else.
void tryCatalogue(const uint8_t* data, size_t size)
{
    static const std::vector<Text> texts = gameTexts();
    static const QByteArray built = builtCatalogue();
    {
        QFile file(catalogueFolder() + QStringLiteral("/hoshiwatari_en.qm"));
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    platform::GameLanguage language(catalogueFolder(), {QStringLiteral("en-US"), QStringLiteral("en")});
    language.install();
    const bool english = language.name() == QLatin1String("en");
    // Only the catalogue built with the program is taken.
    require(english == (QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)) == built));
    for (const Text& text : texts) {
        const QString shown = QCoreApplication::translate(text.context.constData(), text.source.constData());
        require(shown == (english ? text.translation : QString::fromUtf8(text.source)));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "catalogue_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // The catalogue as built is taken, and reads as its source says: the
    // seeds are all damaged ones.
    const QByteArray built = builtCatalogue();
    tryCatalogue(reinterpret_cast<const uint8_t*>(built.constData()), size_t(built.size()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tryCatalogue(data, size);
    return 0;
}
