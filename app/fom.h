// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// FOM, the game's one window. The rules of the game live in its handlers
// and methods, spread over the folders of their subsystems, and in plain
// functions beside them that see no window (the ranking's places and its
// score records, ranking/ranking_table.h and ranking/score_record.h):
//   app/      construction, start-up, shutdown, the new game, when the
//             sound cues play (cue_switch)
//   play/     the wing beat, the altitude change, the gravity tick, the scenes
//   ranking/  the ranking table and its score file
//   media/    the tune, the stars, the flight told by sound (sound_cues)
//   menus/    the option switches, the help and version boxes
// All of them stand on platform/ (session, files, window, bus, sound) and
// never the other way round.

#include "app/game_state.h"
#include "platform/window/controls.h"
#include "platform/sound/cue_device.h"
#include "platform/window/dialogs.h"
#include "platform/window/game_window.h"
#include "platform/window/menu_item.h"
#include "platform/session/random.h"
#include "platform/files/record_file.h"
#include "platform/sound/sound_control.h"
#include "platform/window/sounds_box.h"
#include "platform/session/timers.h"

#include <QCoreApplication>
#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class CueSwitch;
class SoundCues;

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
    // A line for standard error, for what no box can tell (unset: written there).
    std::function<void(const QString&)> printError = {};
    // The boxes of the page that teaches the sounds (null: the page does not open).
    platform::SoundsBox* soundsBox = nullptr;
    // A voice for that page while the cues are off (unset: the page is silent then).
    std::function<std::unique_ptr<platform::CueDevice>()> makeCueDevice = {};
};

inline QString appTitle() { return QCoreApplication::translate("Window", "ホシワタリ"); }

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
    // A quit signal (the desktop session ends, a polite kill): the same end,
    // but from now on no box waits for the player's answer.
    void quitSignalled();
    // The program is ending without its shutdown (a library called exit(),
    // as Qt does when the X connection breaks): the table is written all
    // the same, if it is not yet. No box can be shown any more.
    void saveBeforeExit();
    // Set once the program has ended, with its exit status.
    std::optional<int> exitStatus() const { return exitStatus_; }
    // The flight told by sound through `device` from now on; null: no cues
    // (media/sound_cues.cpp). The device outlives its use here.
    void setCueDevice(platform::CueDevice* device);
    // The player's switch of the cues: from now on its items under
    // "オプション" show it and drive it (menus/options.cpp). It outlives its
    // use here; null: the items show the cues off and do nothing.
    void setCueSwitch(CueSwitch* cueSwitch);

    // The two public methods of the window (play/flight.cpp).
    // One wing beat: the wings flip, every second beat counts a unit of
    // distance and may reach the goal (the ending, no rise) or a checkpoint
    // (a fresh hero, no rise); otherwise the hero rises.
    void MIRUTEO_PLAY();
    // Every change of altitude: redraws the hero, melts the wings at the
    // top, ends the flight at the bottom or when the wings are gone.
    void MIRUTEOITI_HENGE(const int16_t& change);

    // The game state, and the controls under the short names the window's
    // layout gave them. From the first new game on LBl lies in front of all.
    GameState st;
    platform::GameWindow window;   // the fixed-size frame: title, icon, close button, menu bar, canvas
    platform::Label LBl;           // the transparent label over the whole window: it takes every
                                   // click, and shows the story texts, the distance, the deaths
    platform::Image SEimg;         // the full-window story picture: the title, the story, the ending
    platform::Image IMG;           // the hero's image, stretched to his box; a click on it is a beat
    std::array<platform::Image, 2> E;   // the two wing pictures, never shown: IMG copies E[0] or E[1]
    std::array<std::unique_ptr<platform::Shape>, 4> SHP;   // the four stars; SHP[1..3] copy SHP[0]
    std::unique_ptr<platform::Timer> MMCTIM;       // the tune's loop timer: one tick per tune length
    std::unique_ptr<platform::Timer> miruteoTIM;   // the gravity timer: each tick lowers the hero
    std::unique_ptr<platform::Timer> SHPTIM;       // the star timer: each tick shrinks or moves the stars
    platform::SoundControl& MMC;   // the sound control that plays o.wav, driven by command words
    platform::MenuItem playmnu1[2];   // under "メニュウ": [0] "遊び方", [1] "バージョン"
    platform::MenuItem soundsmnu;     // under "メニュウ", after those two: "音の練習", the sounds page
    platform::MenuItem mnu1[3];       // under "オプション", check marks that are the switches:
                                      // [0] "ＢＧＭ", [1] "無限モード", [2] "背景効果"
    platform::MenuItem mnuCues;       // under "オプション", after the three: "音の手がかり", ticked while the cues play
    platform::MenuItem mnuCueVolume[3];   // its loudness, one of them ticked, in the drop-down
                                          // "音の手がかりの大きさ": [0] "小", [1] "中", [2] "大"
    platform::MenuItem mnu2;          // "初期化スタート" on the bar: a new game at once
    platform::MenuItem mnu3;          // "ランキング" on the bar: the ranking box

    // Events, by control and event. Each runs through dispatch() when it
    // comes from the window; tests may call them directly through it too.
    // The start-up (app/fom.cpp): the window sized, the controls laid out,
    // the tune opened, the stars made, the table read.
    void Form_Load();
    // The new game (app/new_game.cpp): the first activation, the restart
    // command and the scenes run it.
    void Form_Activate();
    // The shutdown (app/fom.cpp): the tune closed, the table written, the end.
    void Form_Unload();
    // A press where neither the label nor the hero lies: a beat (play/flight.cpp).
    void Form_MouseDown(Qt::MouseButton button);
    // A click on the label: the next page, the flight start or a beat (play/scenes.cpp).
    void LBl_Click();
    // A click on the hero: a beat (play/flight.cpp).
    void IMG_Click();
    // A tick of gravity: the hero sinks by downRate, the next tick comes sooner (play/flight.cpp).
    void miruteoTIM_Timer();
    // A tick of the star timer: each star shrinks, or is placed anew (media/stars.cpp).
    void SHPTIM_Timer();
    // A tick of the loop timer: the tune from its start, if "ＢＧＭ" is ticked (media/bgm.cpp).
    void MMCTIM_Timer();
    // "遊び方" or "バージョン" chosen: the help or version box (menus/help.cpp).
    void playmnu1_Click(int16_t index);
    // "音の練習" chosen: the page that plays each sound of the flight by its
    // name, and leads to the practice flight; the game waits meanwhile
    // (media/sounds_page.cpp).
    void soundsmnu_Click();
    // Escape on the canvas: a practice flight ends at the title (play/scenes.cpp).
    void canvas_Escape();
    // An option switch chosen: its mark turned over and applied (menus/options.cpp).
    void mnu1_Click(int16_t index);
    // "音の手がかり" or one of its loudness steps chosen: kept, and applied (menus/options.cpp).
    void mnuCues_Click();
    void mnuCueVolume_Click(int16_t index);
    // "初期化スタート" chosen: the new game (app/fom.cpp).
    void mnu2_Click();
    // "ランキング" chosen: the five places in a box (ranking/ranking.cpp).
    void mnu3_Click();

    // Runs one event handler. A GameError, a failed allocation or any other
    // std::exception escaping it stops the timers, saves the ranking, then
    // shows the error box and ends the program; nothing after the failing
    // step runs.
    void dispatch(const std::function<void()>& handler);

    // The story picture file `name` beside the program.
    platform::Picture picture(const QString& name) const;

private:
    friend class FomTestAccess;

    // The table (ranking/ranking.cpp): read from scr.dat at start-up,
    // written back at shutdown (merged with another copy's entries), and a
    // finished flight offered a place, with the name prompt, at the new game.
    void RANKING_LOAD();
    // With `mayAsk`, a lock that another program keeps through the wait
    // brings a box: wait for it again, or end without this run's entries.
    // Without, or once a quit signal has come, the entries are left out at
    // once; standard error names them either way.
    void RANKING_SAVE(bool mayAsk = true);
    void RANKING_CHECK();
    // The tune (media/bgm.cpp): opened at start-up, restarted from its
    // beginning, closed at shutdown.
    void BGM_OPEN();
    void BGM_REPLAY();
    void BGM_CLOSE();
    // The stars (media/stars.cpp): SHP[1..3] made at start-up; star i given
    // a random colour, place and size.
    void STAR_CREATE();
    void STAR_PLACE(int16_t i);
    // A story page (play/scenes.cpp): SEimg's picture from its file, LBl's words.
    void showPage(const QString& pictureFile, const QString& text);
    // A death's words, shown and said, held against the keys for a moment.
    void showFlightsEnd(const QString& text, const QString& spoken);
    // The click on the last story page: the hero shown, gravity on, the stars if ticked.
    void flightStart();
    // From the sounds page: a new game, straight into a flight in which the
    // hero stops at the bottom and the top, told by sound through `voice`
    // while the cues are off (play/scenes.cpp).
    void practiceFlight(std::unique_ptr<platform::CueDevice> voice);
    // The new game ends a practice flight: no place for its distance, and
    // the cues as they were before it.
    void endPractice();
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
    // The cue switch's marks as it stands now.
    void showCueSwitch();

    void buildLayout();
    void fail(const QString& message);
    void stopTimers();
    void finish(int status);

    Services sv_;
    platform::RecordFile scoreFile_;
    QByteArray tableAsRead_;     // the file's first 60 bytes at start-up
    int entriesMade_ = 0;        // entries RANKING_CHECK has made in this run
    int depth_ = 0;              // handlers now running, nested ones included
    bool quitSignalled_ = false; // a quit signal came: no box may wait for an answer
    bool practising_ = false;    // a practice flight: no death, no melting, no place in the ranking
    std::unique_ptr<SoundCues> cues_;   // the flight told by sound; null while they are off
    std::unique_ptr<platform::CueDevice> practiceVoice_;   // the cues' voice of a practice flight, if it brought one
    CueSwitch* cueSwitch_ = nullptr;    // the player's switch of the cues, if any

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
