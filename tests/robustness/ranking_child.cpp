// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// One copy of the game, run as a process of its own by the tests of two
// copies in one folder and of an exit() that skips the shutdown. It plays on
// the test doubles in the folder it is given:
//
//   ranking_child FOLDER play NAME DISTANCE
//       starts, prints "loaded", waits for a line on its input, then offers
//       a flight of DISTANCE (NAME typed at the prompt; 0: no flight) and
//       closes the window: exit status 0.
//   ranking_child FOLDER exit NAME DISTANCE
//       starts, makes the entry, then calls exit(1) as Qt does when the X
//       connection breaks.
//   ranking_child FOLDER exit-at-prompt NAME DISTANCE
//       the same exit(1) while the name prompt is open.
//   ranking_child FOLDER exit-unguarded NAME DISTANCE
//       the exit(1) without the guard that writes the table.
//   ranking_child FOLDER exit-after-close NAME DISTANCE
//       closes the window (the table written), writes "LATER" over the
//       file's first name, then calls exit(1).
//   ranking_child FOLDER save NAME DISTANCE [STEP]
//       starts, makes the entry and closes the window at once; prints the
//       text of every error box on a line of its own after "error " and
//       ends with the window's exit status. With STEP ("write 3", "close"),
//       the save stops when the score file is told that step: the copy
//       prints "held at STEP" and waits for a line on its input (the tests
//       kill it there).

#include "app/exit_save.h"
#include "test_platform.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

using namespace testing_support;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 5 && !(argc == 6 && std::string(argv[2]) == "save")) {
        std::fprintf(stderr, "usage: ranking_child FOLDER MODE NAME DISTANCE [STEP]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const std::string mode = argv[2];
    const QString name = QString::fromLocal8Bit(argv[3]);
    const auto distance = int16_t(std::atoi(argv[4]));
    const std::string holdAt = argc == 6 ? argv[5] : "";

    platform::VirtualClock clock;
    ScriptedDialogs dialogs;
    RecordingSound sound(clock);
    ScriptedRandom random;
    int status = -1;
    FOM fom(Services{
        .timers = clock,
        .dialogs = dialogs,
        .sound = sound,
        .random = random,
        .programDir = folder,
        .scoreDir = {},
        .screenHeight = [] { return 768; },
        .endProgram = [&status](int s) { status = s; },
        .scoreFileLog =
            [&holdAt](platform::RecordAccess what, int record) {
                std::string step;
                switch (what) {
                case platform::RecordAccess::Write: step = "write " + std::to_string(record); break;
                case platform::RecordAccess::Close: step = "close"; break;
                default: return;
                }
                if (step != holdAt)
                    return;
                std::printf("held at %s\n", step.c_str());
                std::fflush(stdout);
                std::string line;
                std::getline(std::cin, line);
            },
    });
    std::unique_ptr<TableSavedOnExit> guard;
    if (mode != "exit-unguarded")
        guard = std::make_unique<TableSavedOnExit>(fom);

    fom.start();
    if (fom.exitStatus())
        return 10 + *fom.exitStatus();
    if (mode == "play") {
        std::printf("loaded\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    }
    dialogs.answers.push_back(name);
    if (mode == "exit-at-prompt")
        dialogs.whileOpen = [](const ShownBox& box) {
            if (box.kind == ShownBox::Input)
                std::exit(1);
        };
    fom.st.distance = distance;
    fom.mnu2.click();   // the restart command offers the flight
    if (mode == "play") {
        fom.requestClose();
        return status;
    }
    if (mode == "save") {
        fom.requestClose();
        for (const ShownBox& box : dialogs.shown)
            if (box.kind == ShownBox::Error)
                std::printf("error %s\n", QString(box.text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
        std::fflush(stdout);
        return status;
    }
    if (mode == "exit-after-close") {
        fom.requestClose();
        QFile f(folder + QStringLiteral("/scr.dat"));
        if (!f.open(QIODevice::ReadWrite) || f.write("LATER     ") != 10)
            return 3;
        f.close();
    }
    std::exit(1);
}
