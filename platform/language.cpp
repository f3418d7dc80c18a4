// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/language.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>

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

GameLanguage::GameLanguage(const QString& catalogueFolder, const QStringList& uiLanguages)
{
    const QString folder = catalogueFolder + QLatin1Char('/');
    name_ = chooseLanguage(uiLanguages,
                           [&folder](const QString& language) { return QFile::exists(folder + catalogueFileName(language)); });
    if (name_ != QLatin1String(kWrittenLanguage) && !game_.load(catalogueFileName(name_), folder))
        name_ = QString::fromLatin1(kWrittenLanguage);   // a damaged catalogue: the game's own words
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
