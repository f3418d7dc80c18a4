// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/accessibility/menu_accessibility.h"

#include "platform/window/menu_item.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace platform {

namespace {

// "&&" is an ampersand, a lone "&" marks the mnemonic's letter.
QString withoutMnemonic(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

// The bar a drop-down opens from, if it is one of a menu bar's.
QMenuBar* barOf(const QMenu* menu)
{
    for (QObject* owner : menu->menuAction()->associatedObjects())
        if (auto* bar = qobject_cast<QMenuBar*>(owner))
            return bar;
    return nullptr;
}

QMenu* dropDownOf(const QAction* action);

// A drop-down of the bar, or one that opens from an item of such a drop-down.
bool isDropDown(const QMenu* menu)
{
    return barOf(menu) || dropDownOf(menu->menuAction());
}

QMenu* dropDownOf(const QAction* action)
{
    for (QObject* owner : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner); menu && menu->menuAction() != action && isDropDown(menu))
            return menu;
    return nullptr;
}

// A command of the bar itself, one that opens no drop-down.
QMenuBar* barOfCommand(const QAction* action)
{
    if (action->menu())
        return nullptr;
    for (QObject* owner : action->associatedObjects())
        if (auto* bar = qobject_cast<QMenuBar*>(owner))
            return bar;
    return nullptr;
}

QAction* activeActionOf(const QWidget* owner)
{
    if (const auto* menu = qobject_cast<const QMenu*>(owner))
        return menu->activeAction();
    if (const auto* bar = qobject_cast<const QMenuBar*>(owner))
        return bar->activeAction();
    return nullptr;
}

QRect geometryOf(const QWidget* owner, QAction* action)
{
    if (const auto* menu = qobject_cast<const QMenu*>(owner))
        return menu->actionGeometry(action);
    if (const auto* bar = qobject_cast<const QMenuBar*>(owner))
        return bar->actionGeometry(action);
    return {};
}

// One item of a drop-down: a check box when it is a switch, a radio button
// when it is one of a group of which one is ticked, a menu when it opens a
// drop-down (its one child), else a menu item. A command of the bar is a
// menu item too, read by its spoken name as the drop-downs' are (Qt's own
// reads the caption only).
class ItemInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // `menu` is the drop-down that holds the item, or the bar.
    ItemInterface(QWidget* menu, QAction* action) : menu_(menu), action_(action) {}

    bool isValid() const override { return menu_ && action_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override
    {
        if (!menu_)
            return nullptr;
        if (QWindow* w = menu_->windowHandle())
            return w;
        const QWidget* native = menu_->nativeParentWidget();
        return native ? native->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return menu_ ? QAccessible::queryAccessibleInterface(menu_.data()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && subMenu() ? QAccessible::queryAccessibleInterface(subMenu()) : nullptr;
    }
    int childCount() const override { return subMenu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && subMenu() && child->object() == subMenu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString spoken = spokenName(action_);
            return spoken.isEmpty() ? withoutMnemonic(action_->text()) : spoken;
        }
        if (t == QAccessible::Accelerator && !action_->shortcut().isEmpty())
            return action_->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = geometryOf(menu_, action_);
        return QRect(menu_->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override
    {
        if (!action_ || action_->isSeparator())
            return action_ ? QAccessible::Separator : QAccessible::MenuItem;
        // An item that opens a drop-down of its own is read as a menu, as
        // Orca reads it ("… popup menu"): the player knows to open it.
        if (subMenu())
            return QAccessible::PopupMenu;
        if (!action_->isCheckable())
            return QAccessible::MenuItem;
        const QActionGroup* group = action_->actionGroup();
        return group && group->isExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        if (!menu_->isVisible() || !action_->isVisible())
            s.invisible = true;
        if (activeActionOf(menu_) == action_)
            s.focused = true;
        if (action_->isSeparator() || !action_->isEnabled())
            s.disabled = true;
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        s.hasPopup = subMenu() != nullptr;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // Chosen as from the menu: the item's own handler does the rest (a
    // switch turns its own mark).
    QStringList actionNames() const override
    {
        if (!isValid() || action_->isSeparator())
            return {};
        return {action_->isCheckable() ? toggleAction() : pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (!isValid() || !action_->isEnabled() || !actionNames().contains(name))
            return;
        if (auto* dropDown = qobject_cast<QMenu*>(menu_.data()); dropDown && subMenu())
            dropDown->setActiveAction(action_);   // opens it, as the arrow key would
        else
            action_->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QMenu* subMenu() const { return action_ ? action_->menu() : nullptr; }
    QPointer<QWidget> menu_;
    QPointer<QAction> action_;
};

// A drop-down: its items by their actions, whatever role each has, under
// the caption of the bar it opens from.
class DropDownInterface final : public QAccessibleWidget {
public:
    explicit DropDownInterface(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    QMenu* menu() const { return static_cast<QMenu*>(widget()); }

    int childCount() const override { return int(menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QAction*> items = menu()->actions();
        if (index < 0 || index >= items.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(items[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return int(menu()->actions().indexOf(qobject_cast<QAction*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAction* a = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return a ? QAccessible::queryAccessibleInterface(a) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString spoken = spokenName(menu()->menuAction());
            return spoken.isEmpty() ? withoutMnemonic(menu()->title()) : spoken;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessibleInterface* parent() const override
    {
        QAction* caption = menu()->menuAction();
        if (QMenuBar* bar = barOf(menu())) {
            const int index = int(bar->actions().indexOf(caption));
            if (QAccessibleInterface* b = QAccessible::queryAccessibleInterface(bar); b && index >= 0)
                return b->child(index);
        }
        // A drop-down of a drop-down lies under the item it opens from.
        if (dropDownOf(caption))
            return QAccessible::queryAccessibleInterface(caption);
        return QAccessibleWidget::parent();
    }
};

QAccessibleInterface* menuFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QMenu")) {
        auto* menu = qobject_cast<QMenu*>(object);
        return menu && isDropDown(menu) ? new DropDownInterface(menu) : nullptr;
    }
    if (className == QLatin1String("QAction")) {
        auto* action = qobject_cast<QAction*>(object);
        if (!action)
            return nullptr;
        if (QMenu* menu = dropDownOf(action))
            return new ItemInterface(menu, action);
        if (QMenuBar* bar = barOfCommand(action))
            return new ItemInterface(bar, action);
        return nullptr;
    }
    return nullptr;
}

} // namespace

void installMenuAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(menuFactory);
        return true;
    }();
    (void)installed;
}

} // namespace platform
