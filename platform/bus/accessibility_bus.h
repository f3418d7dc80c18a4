// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Whether the accessibility services answer, asked before Qt's bridge to
// them starts.
//
// Qt's bridge waits on the session's accessibility bus launcher, the
// accessibility bus and its registry with calls that block for up to 25 s
// each, on the main thread, before the window shows or while the first
// click is handled; a stopped service would freeze the game. The probe asks
// the same services the same questions, each with a short time limit, and
// when one is silent the game runs without accessibility this time. A
// session bus that is silent, or named by an address that cannot be used,
// is kept from Qt altogether: its menu bar and theme would wait on it too.

#include <chrono>

namespace platform {

enum class AccessibilityBus {
    Unused,    // nothing Qt's bridge would wait on: no session bus, no launcher, or switched off
    Answers,   // switched on, and the launcher, the bus and its registry answer
    Silent,    // one of them does not answer in time, or its address is of no use
    SessionSilent,   // the session bus itself, likewise
};

// Asks the launcher on the session bus for its switches and the bus's
// address, then the accessibility bus and its registry, all within
// `limit`, on a thread of its own. Never blocks longer than that.
AccessibilityBus probeAccessibilityBus(std::chrono::milliseconds limit);

// Keeps Qt's bridge from every accessibility service for this run: it is
// pointed at a bus address that refuses at once, which Qt takes before the
// launcher or the X server's. Call before the application object is made.
void goWithoutAccessibility();

// Keeps Qt from what the probe found silent, the same way (and from the
// accessibility services behind a silent session bus); returns the line to
// say on standard error, untranslated, or nullptr when all answered.
const char* goWithoutSilentBuses(AccessibilityBus found);

// The one line said on standard error when the game goes without.
extern const char* const kNoAccessibilityLine;
extern const char* const kNoSessionBusLine;

} // namespace platform
