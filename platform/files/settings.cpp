// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/files/settings.h"

#include "platform/files/score_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace platform {

namespace {
// Only marked for translation here; complainOnce() looks the text up when it is needed and puts
// the file's path in place of %1.
const char* const kUnread = QT_TRANSLATE_NOOP("CommandLine",
    "hoshiwatari: 設定のファイル %1 が読めないため、初めの設定で続けます。");
const char* const kUnwritten = QT_TRANSLATE_NOOP("CommandLine",
    "hoshiwatari: 設定のファイル %1 に書けないため、選んだ設定は今回かぎりです。");
} // namespace

QString settingsFilePath(const std::optional<QByteArray>& configHome, const QString& home)
{
    QString base;
    if (configHome && !configHome->isEmpty()) {
        // Bytes that are no text would name another folder once decoded.
        const QString folder = QFile::decodeName(*configHome);
        // A name that fails either test leaves `base` empty, so it is treated just like an unset
        // variable.
        if (QFile::encodeName(folder) == *configHome && !QDir::isRelativePath(folder))
            base = folder;
    }
    if (base.isEmpty()) {
        if (home.isEmpty())
            return {};
        base = home + QStringLiteral("/.config");
    }
    // With no usable configHome, a home of /home/a gives /home/a/.config/hoshiwatari/settings.
    return QDir::cleanPath(base + QStringLiteral("/hoshiwatari/settings"));
}

QString settingsFilePath()
{
    std::optional<QByteArray> configHome;
    if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        configHome = qgetenv("XDG_CONFIG_HOME");
    return settingsFilePath(configHome, homeFolder());
}

Settings::Settings(QString path, std::function<void(const QString&)> complain)
    : path_(std::move(path)), complain_(std::move(complain))
{
    // file_ then stays null, which text() and setText() test before they use it.
    if (path_.isEmpty())
        return;
    file_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
    // Qt reads the file at the first question, and only then knows its state.
    file_->allKeys();
    if (file_->status() != QSettings::NoError)
        complainOnce(kUnread);
}

Settings::~Settings() = default;

QString Settings::text(const QString& key) const
{
    if (!file_)
        return {};
    return file_->value(key).toString();
}

void Settings::setText(const QString& key, const QString& value)
{
    if (!file_)
        return;
    // A damaged file is written anew with what Qt could make of it.
    file_->setValue(key, value);
    // QSettings would otherwise put the write off; sync() makes it happen now, so that the status
    // below can tell of its failure.
    file_->sync();
    // A format error from reading the file is no failed write, so it does not count here.
    if (file_->status() == QSettings::AccessError)
        complainOnce(kUnwritten);
}

void Settings::notUnderstood(const QString&)
{
    complainOnce(kUnread);
}

void Settings::complainOnce(const char* line)
{
    // Both messages share this one flag: after a complaint about reading, a later failed write
    // goes unmentioned.
    if (complained_ || !complain_)
        return;
    complained_ = true;
    complain_(QCoreApplication::translate("CommandLine", line).arg(path_));
}

} // namespace platform
