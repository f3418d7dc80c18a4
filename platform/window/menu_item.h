// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// A menu item of the window. Its check mark and enabled state live in the
// QAction alone: the game keeps no copy of either.

#include <QPointer>
#include <QAction>
#include <functional>

namespace platform {

// The words a screen reader reads for a menu's item or drop-down, kept on
// its action where the caption is not what a voice can say; none: the
// caption is read.
inline constexpr char kSpokenNameProperty[] = "spokenName";
void setSpokenName(QAction* action, const QString& words);
QString spokenName(const QAction* action);

class MenuItem {
public:
    MenuItem() = default;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;
    // Binds the item to its action in the menu bar; once only.
    void attach(QAction* action);
    bool checked() const { return action_ && action_->isChecked(); }
    void setChecked(bool on);
    bool enabled() const { return action_ && action_->isEnabled(); }
    void setEnabled(bool on);
    QString caption() const { return action_ ? action_->text() : QString(); }
    void setSpokenName(const QString& words) { platform::setSpokenName(action_, words); }
    QAction* action() const { return action_; }
    // Runs the item's Click handler as a choice from the menu would.
    void click();

    std::function<void()> onClick;

private:
    QPointer<QAction> action_;
};

} // namespace platform
