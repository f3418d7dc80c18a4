// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/session/language.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

#include <cstdio>

namespace platform {

QString chooseLanguage(const QStringList& uiLanguages, const std::function<bool(const QString&)>& hasCatalogue)
{
    for (const QString& wanted : uiLanguages) {
        // "en-Latn-US" and "en-US" are English; "C" is no language at all.
        const QString language = wanted.section(QLatin1Char('-'), 0, 0).toLower();
        if (language == QLatin1String(kWrittenLanguage))
            return language;
        if (language.size() >= 2 && language != QLatin1String("und") && hasCatalogue(language))
            return language;
    }
    return QString::fromLatin1(kWrittenLanguage);
}

QStringList desktopLanguages(const QStringList& uiLanguages, const std::function<QByteArray(const char*)>& variable)
{
    QByteArray locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = variable(name);
        if (!locale.isEmpty())
            break;
    }
    // No locale set at all is the C locale too.
    const QByteArray base = locale.split('.').constFirst();   // "C.UTF-8" is C
    if (locale.isEmpty() || base == "C" || base == "POSIX")
        return {QStringLiteral("C")};
    return uiLanguages;
}

QString catalogueFileName(const QString& language)
{
    return QStringLiteral("hoshiwatari_%1.qm").arg(language);
}

QString refusedCatalogueLine(const QString& path)
{
    return QCoreApplication::translate("Language", "hoshiwatari: 翻訳ファイル %1 が壊れているため、日本語で続けます。\n")
        .arg(path);
}

namespace {

// Far above any catalogue of the game's: a bigger file is not one of them,
// and is not read whole.
constexpr qint64 kLargestCatalogue = 4 << 20;

// The file's bytes when they are the catalogue this build made, else empty.
QByteArray builtCatalogue(const QString& path, const QString& fileName)
{
    const char* digest = builtCatalogueDigest(fileName.toUtf8().constData());
    QFile file(path);
    // A pipe or a device in its place would never end, or block the start.
    if (!digest || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)
        || file.size() > kLargestCatalogue)
        return {};
    const QByteArray bytes = file.read(kLargestCatalogue + 1);
    if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != QByteArray(digest))
        return {};
    return bytes;
}

} // namespace

GameLanguage::GameLanguage(const QString& catalogueFolder, const QStringList& uiLanguages)
{
    const QString folder = catalogueFolder + QLatin1Char('/');
    name_ = chooseLanguage(uiLanguages,
                           [&folder](const QString& language) { return QFile::exists(folder + catalogueFileName(language)); });
    if (name_ != QLatin1String(kWrittenLanguage)) {
        // Qt reads the bytes checked, not the file again: it may change
        // between the two.
        const QString fileName = catalogueFileName(name_);
        catalogue_ = builtCatalogue(folder + fileName, fileName);
        if (catalogue_.isEmpty()
            || !game_.load(reinterpret_cast<const uchar*>(catalogue_.constData()), int(catalogue_.size()))) {
            std::fputs(refusedCatalogueLine(folder + fileName).toUtf8().constData(), stderr);
            catalogue_.clear();
            name_ = QString::fromLatin1(kWrittenLanguage);   // the game's own words
        }
    }
    // Qt's catalogue may be missing (no qt6-translations-l10n): its own
    // English buttons then.
    (void)qt_.load(QStringLiteral("qtbase_") + name_, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

void GameLanguage::install()
{
    if (!qt_.isEmpty())
        QCoreApplication::installTranslator(&qt_);
    if (!game_.isEmpty())
        QCoreApplication::installTranslator(&game_);
}

} // namespace platform
