// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/window/menu_item.h"

namespace platform {

void MenuItem::attach(QAction* action)
{
    action_ = action;
    QObject::connect(action, &QAction::triggered, action, [this] {
        // Qt has already turned a checkable item's mark over; the game's own
        // Click handler does that, so undo Qt's turn first.
        if (action_->isCheckable()) {
            const QSignalBlocker quiet(action_);
            action_->setChecked(!action_->isChecked());
        }
        if (onClick)
            onClick();
    });
}

void MenuItem::setChecked(bool on)
{
    if (action_)
        action_->setChecked(on);
}

void MenuItem::setEnabled(bool on)
{
    if (action_)
        action_->setEnabled(on);
}

void MenuItem::click()
{
    if (action_ && action_->isEnabled() && action_->isVisible())
        action_->trigger();
}

void setSpokenName(QAction* action, const QString& words)
{
    if (action)
        action->setProperty(kSpokenNameProperty, words);
}

QString spokenName(const QAction* action)
{
    return action ? action->property(kSpokenNameProperty).toString() : QString();
}

} // namespace platform
