// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The language the player reads. The game is written in Japanese; a
// catalogue hoshiwatari_LANG.qm beside the program gives it another one.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <functional>

namespace platform {

// The language the game is written in: its texts need no catalogue.
inline constexpr char kWrittenLanguage[] = "ja";

// The first of the desktop's languages (BCP 47 names, most wanted first, as
// QLocale::uiLanguages() gives them) that the game speaks: Japanese, or one
// that hasCatalogue says has a catalogue. Japanese when none does.
QString chooseLanguage(const QStringList& uiLanguages, const std::function<bool(const QString&)>& hasCatalogue);

// The desktop's languages as the game reads them: `uiLanguages` (Qt's reading
// of LANGUAGE and the locale), except when the locale for messages (LC_ALL,
// else LC_MESSAGES, else LANG; `variable` gives each, empty when unset) is
// C or POSIX (C.UTF-8 too): then LANGUAGE does not count, as with gettext,
// and the answer is {"C"}.
QStringList desktopLanguages(const QStringList& uiLanguages, const std::function<QByteArray(const char*)>& variable);

// The catalogue's file name for a language: hoshiwatari_en.qm.
QString catalogueFileName(const QString& language);

// The SHA-256 (in hex) of the catalogue `fileName` as this build compiled
// it; null for a catalogue the build did not make. Written by the build.
const char* builtCatalogueDigest(const char* fileName);

// The line on standard error for a catalogue refused (its path).
QString refusedCatalogueLine(const QString& path);

// The game's catalogue and Qt's own (the boxes' buttons) for the player's
// language, loaded once and installed into each application object the
// program makes. A catalogue that is not byte for byte the one built with
// the program (damaged, cut short, of another version) is refused with one
// line on standard error: a broken catalogue can garble the texts, mix the
// languages or crash Qt's reader, and the game then speaks Japanese.
class GameLanguage {
public:
    GameLanguage(const QString& catalogueFolder, const QStringList& uiLanguages);
    GameLanguage(const GameLanguage&) = delete;
    GameLanguage& operator=(const GameLanguage&) = delete;

    const QString& name() const { return name_; }
    // Into the running QCoreApplication, which removes them when it ends.
    void install();

private:
    QString name_;
    QByteArray catalogue_;   // what game_ reads, kept for as long as it lives
    QTranslator game_;
    QTranslator qt_;
};

} // namespace platform
