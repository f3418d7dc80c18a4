// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Qt ends the program with exit(1) when the X connection breaks (the X
// server killed, an ssh -X link dropped), which skips the window's shutdown.
// While one of these lives, any exit() on the event thread first writes the
// ranking table, so that the run's entries are not lost.

class FOM;

class TableSavedOnExit {
public:
    explicit TableSavedOnExit(FOM& fom);
    ~TableSavedOnExit();
    TableSavedOnExit(const TableSavedOnExit&) = delete;
    TableSavedOnExit& operator=(const TableSavedOnExit&) = delete;
};
