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

// The game's catalogue and Qt's own (the boxes' buttons) for the player's
// language, loaded once and installed into each application object the
// program makes.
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
    QTranslator game_;
    QTranslator qt_;
};

} // namespace platform
