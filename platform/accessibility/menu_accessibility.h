// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The drop-downs of the window's menu bar as a screen reader finds them.
// An item whose check mark is a switch is a check box there, ticked or not:
// Qt's own menu items carry the mark only as a "checked" while it is on, so
// a screen reader reads an unticked switch as a plain item. Steps of which
// one is ticked (an exclusive group) are radio buttons, and a drop-down
// that opens from an item lies under that item. Items and the bar's own
// commands are read by their spoken names (platform/window/menu_item.h).

namespace platform {

// Lets Qt ask for the drop-downs' accessible objects and their items';
// only adds a function to Qt's list, once.
void installMenuAccessibility();

} // namespace platform
