// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "app/exit_save.h"

#include "app/fom.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<FOM*> g_window{nullptr};
std::thread::id g_eventThread;

extern "C" void saveOnExit()
{
    // The game lives on its event thread; an exit() from another thread
    // would race with it, and the table is then left as the file holds it.
    if (std::this_thread::get_id() != g_eventThread)
        return;
    if (FOM* fom = g_window.exchange(nullptr))
        fom->saveBeforeExit();
}

} // namespace

TableSavedOnExit::TableSavedOnExit(FOM& fom)
{
    static const bool registered = std::atexit(saveOnExit) == 0;
    (void)registered;
    g_eventThread = std::this_thread::get_id();
    g_window = &fom;
}

TableSavedOnExit::~TableSavedOnExit()
{
    g_window = nullptr;
}

void FOM::saveBeforeExit()
{
    if (!scoreFile_.isOpen())
        return;
    life_ = Life::Ended;
    try {
        RANKING_SAVE(false);
    } catch (...) {
        // Nothing is left to show a box on; the file keeps what it held.
    }
}
