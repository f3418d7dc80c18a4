// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The player's own settings, kept across runs in the user's configuration
// folder. What they mean is the game's business; here they are words under
// names. A file that cannot be read or written costs the player only the
// keeping: the game plays on with what it knows, and says so in one line.

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// $XDG_CONFIG_HOME/hoshiwatari/settings, or <home>/.config/hoshiwatari/settings
// when XDG_CONFIG_HOME is unset or cannot be used as it is (relative, or
// bytes that are no text). Empty when that needs a home and there is none.
QString settingsFilePath(const std::optional<QByteArray>& configHome, const QString& home);
// The same for the user the game runs as.
QString settingsFilePath();

class Settings {
public:
    // `path` empty: nothing is kept. `complain` is told one line, once at
    // most, when the file cannot be read or written.
    Settings(QString path, std::function<void(const QString&)> complain);
    ~Settings();

    // The word kept under `key`; empty when there is none.
    QString text(const QString& key) const;
    // Kept at once.
    void setText(const QString& key, const QString& value);
    // Told when a kept word means nothing to the game: said like a damaged file.
    void notUnderstood(const QString& key);

private:
    void complainOnce(const char* line);
    QString path_;
    std::function<void(const QString&)> complain_;
    std::unique_ptr<QSettings> file_;
    bool complained_ = false;
};

} // namespace platform
