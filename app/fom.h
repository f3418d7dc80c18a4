// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// FOM, the game's one window. Every rule of the game lives in its handlers
// and methods, which are spread over the folders of their subsystems:
//   app/      construction, start-up, shutdown, the new game
//   play/     the wing beat, the altitude change, the gravity tick, the scenes
//   ranking/  the ranking table and its score file
//   media/    the tune and the stars
//   menus/    the option switches, the help and version boxes

#include "app/game_state.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/game_window.h"
#include "platform/menu_item.h"
#include "platform/random.h"
#include "platform/record_file.h"
#include "platform/sound_control.h"
#include "platform/timers.h"

#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <optional>

// What the window stands on. The game gets real ones; tests get a virtual
// clock, scripted boxes, a recording sound control and seeded numbers.
struct Services {
    platform::TimerFactory& timers;
    platform::Dialogs& dialogs;
    platform::SoundControl& sound;
    platform::RandomSource& random;
    QString programDir;                    // the folder that holds the program
    QString scoreDir;                      // the folder that keeps scr.dat; empty: programDir
    std::function<int()> screenHeight;     // in the window system's pixels
    std::function<void(int)> endProgram;   // leaves the event loop with an exit status
    platform::RecordAccessLog scoreFileLog = {};   // told of every access to the score file
};

inline const QString kAppTitle = QStringLiteral("ホシワタリ");

class FOM {
public:
    explicit FOM(Services services);
    ~FOM();
    FOM(const FOM&) = delete;
    FOM& operator=(const FOM&) = delete;

    // Load, then the window shown centred, then its one Activate.
    void start();
    // The end the player asks for: the window's close button, or a signal.
    void requestClose();
    // The program is ending without its shutdown (a library called exit(),
    // as Qt does when the X connection breaks): the table is written all
    // the same, if it is not yet. No box can be shown any more.
    void saveBeforeExit();
    // Set once the program has ended, with its exit status.
    std::optional<int> exitStatus() const { return exitStatus_; }

    // The two public methods of the window.
    void MIRUTEO_PLAY();
    void MIRUTEOITI_HENGE(const int16_t& change);

    // The game state and the controls, by the names of the window's layout.
    GameState st;
    platform::GameWindow window;
    platform::Label LBl;
    platform::Image SEimg;
    platform::Image IMG;
    std::array<platform::Image, 2> E;
    std::array<std::unique_ptr<platform::Shape>, 4> SHP;
    std::unique_ptr<platform::Timer> MMCTIM;
    std::unique_ptr<platform::Timer> miruteoTIM;
    std::unique_ptr<platform::Timer> SHPTIM;
    platform::SoundControl& MMC;
    platform::MenuItem playmnu1[2];
    platform::MenuItem mnu1[3];
    platform::MenuItem mnu2;
    platform::MenuItem mnu3;

    // Events, by control and event. Each runs through dispatch() when it
    // comes from the window; tests may call them directly through it too.
    void Form_Load();
    // The new game: the first activation, the restart command and the scenes run it.
    void Form_Activate();
    void Form_Unload();
    void Form_MouseDown(Qt::MouseButton button);
    void LBl_Click();
    void IMG_Click();
    void miruteoTIM_Timer();
    void SHPTIM_Timer();
    void MMCTIM_Timer();
    void playmnu1_Click(int16_t index);
    void mnu1_Click(int16_t index);
    void mnu2_Click();
    void mnu3_Click();

    // Runs one event handler. A GameError escaping it shows the error box,
    // saves the ranking and ends the program; nothing after the failing step runs.
    void dispatch(const std::function<void()>& handler);

    // The story picture file `name` beside the program.
    platform::Picture picture(const QString& name) const;

private:
    friend class FomTestAccess;

    void RANKING_LOAD();
    void RANKING_SAVE();
    void RANKING_CHECK();
    void BGM_OPEN();
    void BGM_REPLAY();
    void BGM_CLOSE();
    void STAR_CREATE();
    void STAR_PLACE(int16_t i);
    void showPage(const QString& pictureFile, const QString& text);
    void flightStart();
    // SEimg shown over the window, IMG hidden, the gravity and star timers
    // off, LBl centred in `textColour`: the screen of the new game and the goal.
    void showStoryScreen(const QColor& textColour);
    // The hero as every flight begins him, at the new game and at each
    // checkpoint: altitude 50, downRate 1, growth 0.
    void freshHero();
    // IMG at `left`, `top`, growth + 10 wide and growth + 30 high.
    void drawHero(float left, float top);
    // SHP(0) to SHP(3) shown or hidden, in that order.
    void showStars(bool shown);

    void buildLayout();
    void fail(const QString& message);
    void stopTimers();
    void finish(int status);

    Services sv_;
    platform::RecordFile scoreFile_;
    QByteArray tableAsRead_;     // the file's first 60 bytes at start-up
    int entriesMade_ = 0;        // entries RANKING_CHECK has made in this run
    int depth_ = 0;              // handlers now running, nested ones included

    // The window's life, written here in app/ only. Events are handled
    // until it has failed or ended.
    enum class Life {
        Running,      // events come and go
        CloseAsked,   // closed while a handler waits on a box: the shutdown follows that handler
        Closing,      // the shutdown runs: the tune first, then the table
        Failed,       // an error ends the game: the table is written, its box is up
        Ended,        // the program has ended, or exits without its shutdown
    };
    Life life_ = Life::Running;
    bool handlesEvents() const { return life_ != Life::Failed && life_ != Life::Ended; }
    std::optional<int> exitStatus_;
};
