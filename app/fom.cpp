// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The window: its layout, the start-up, the shutdown and the dispatch of
// events with the one place where an error ends the game.

#include "app/fom.h"

#include "app/spoken_words.h"
#include "assets/picture_words.h"
#include "assets/shipped_art.h"
#include "media/sound_cues.h"
#include "platform/session/game_error.h"

#include <cmath>
#include <new>

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

using platform::GameError;

FOM::FOM(Services services)
    : MMCTIM(services.timers.createTimer()),
      miruteoTIM(services.timers.createTimer()),
      SHPTIM(services.timers.createTimer()),
      MMC(services.sound),
      sv_(std::move(services))
{
    scoreFile_.onAccess = sv_.scoreFileLog;
    buildLayout();
}

FOM::~FOM() = default;

void FOM::buildLayout()
{
    window.setWindowTitle(appTitle());
    window.setWindowIcon(art::shippedWindowIcon());

    // Timers as the layout has them: all switched on, and only the star
    // timer with an interval that ticks.
    MMCTIM->setInterval(0);
    miruteoTIM->setInterval(0);
    SHPTIM->setInterval(1);
    MMCTIM->onTick = [this] { dispatch([this] { MMCTIM_Timer(); }); };
    miruteoTIM->onTick = [this] { dispatch([this] { miruteoTIM_Timer(); }); };
    SHPTIM->onTick = [this] { dispatch([this] { SHPTIM_Timer(); }); };

    E[1].setPicture(art::shippedWingPicture(1));
    E[0].setPicture(art::shippedWingPicture(0));
    E[1].hide();
    E[0].hide();
    LBl.setText(QStringLiteral("LBl"));
    LBl.setTextColor(Qt::black);
    LBl.setAlignment(platform::Label::Align::Centre);
    LBl.move(0, 0, 100, 100);
    SHP[0] = std::make_unique<platform::Shape>();
    SHP[0]->setFillColor(QColor(255, 0, 0));
    SHP[0]->move(45, 45, 10, 10);
    IMG.move(0, 0, 10, 30);
    IMG.setAccessibleName(QCoreApplication::translate("Screen", "ミルテオ"));

    // Back to front, in the order of the layout.
    platform::Canvas& canvas = window.canvas();
    canvas.add(E[1]);
    canvas.add(E[0]);
    canvas.add(LBl);
    canvas.add(SEimg);
    canvas.add(*SHP[0]);
    canvas.add(IMG);

    LBl.onClick = [this] { dispatch([this] { LBl_Click(); }); };
    IMG.onClick = [this] { dispatch([this] { IMG_Click(); }); };
    canvas.onMouseDown = [this](Qt::MouseButton b) { dispatch([this, b] { Form_MouseDown(b); }); };
    canvas.onEscape = [this] { dispatch([this] { canvas_Escape(); }); };
    window.onClose = [this] { requestClose(); };

    QMenu* playmnu = window.addMenu(QCoreApplication::translate("Menu", "メニュウ"));
    playmnu1[0].attach(window.addItem(playmnu, QCoreApplication::translate("Menu", "遊び方"), false));
    playmnu1[1].attach(window.addItem(playmnu, QCoreApplication::translate("Menu", "バージョン"), false));
    soundsmnu.attach(window.addItem(playmnu, QCoreApplication::translate("Menu", "音の練習"), false));
    QMenu* mnu = window.addMenu(QCoreApplication::translate("Menu", "オプション"));
    mnu1[0].attach(window.addItem(mnu, QCoreApplication::translate("Menu", "ＢＧＭ"), true));
    mnu1[1].attach(window.addItem(mnu, QCoreApplication::translate("Menu", "無限モード"), true));
    mnu1[2].attach(window.addItem(mnu, QCoreApplication::translate("Menu", "背景効果"), true));
    for (auto& item : mnu1)
        item.setChecked(true);
    // The cues' switch and loudness, after the three switches of the rules.
    mnu->addSeparator();
    mnuCues.attach(window.addItem(mnu, QCoreApplication::translate("Menu", "音の手がかり"), true));
    QMenu* volumeMenu = mnu->addMenu(QCoreApplication::translate("Menu", "音の手がかりの大きさ"));
    auto* steps = new QActionGroup(volumeMenu);   // one step ticked: read as radio buttons
    const char* const stepNames[] = {QT_TRANSLATE_NOOP("Menu", "小"), QT_TRANSLATE_NOOP("Menu", "中"),
                                     QT_TRANSLATE_NOOP("Menu", "大")};
    for (int i = 0; i < 3; ++i) {
        mnuCueVolume[i].attach(window.addItem(volumeMenu, QCoreApplication::translate("Menu", stepNames[i]), true));
        steps->addAction(mnuCueVolume[i].action());
    }
    showCueSwitch();
    // What a screen reader says for the items whose captions its Japanese
    // voice cannot read.
    for (auto [item, caption] : {std::pair{&playmnu1[0], "遊び方"}, {&soundsmnu, "音の練習"}, {&mnu1[0], "ＢＧＭ"},
                                 {&mnu1[1], "無限モード"}, {&mnu1[2], "背景効果"}, {&mnuCues, "音の手がかり"},
                                 {&mnuCueVolume[0], "小"}, {&mnuCueVolume[1], "中"}, {&mnuCueVolume[2], "大"}})
        item->setSpokenName(spoken_words::menuItem(caption));
    platform::setSpokenName(volumeMenu->menuAction(), spoken_words::menuItem("音の手がかりの大きさ"));
    mnu2.attach(window.addBarCommand(QCoreApplication::translate("Menu", "初期化スタート")));
    mnu2.setSpokenName(spoken_words::menuItem("初期化スタート"));
    mnu3.attach(window.addBarCommand(QCoreApplication::translate("Menu", "ランキング")));

    for (int16_t i = 0; i < 2; ++i)
        playmnu1[i].onClick = [this, i] { dispatch([this, i] { playmnu1_Click(i); }); };
    soundsmnu.onClick = [this] { dispatch([this] { soundsmnu_Click(); }); };
    for (int16_t i = 0; i < 3; ++i)
        mnu1[i].onClick = [this, i] { dispatch([this, i] { mnu1_Click(i); }); };
    mnuCues.onClick = [this] { dispatch([this] { mnuCues_Click(); }); };
    for (int16_t i = 0; i < 3; ++i)
        mnuCueVolume[i].onClick = [this, i] { dispatch([this, i] { mnuCueVolume_Click(i); }); };
    mnu2.onClick = [this] { dispatch([this] { mnu2_Click(); }); };
    mnu3.onClick = [this] { dispatch([this] { mnu3_Click(); }); };
}

void FOM::start()
{
    dispatch([this] { Form_Load(); });
    if (!handlesEvents())
        return;
    window.showCentred();
    // The window's only Activate: the first new game runs before any click,
    // menu choice or tick is handled, and no later activation runs another.
    dispatch([this] { Form_Activate(); });
}

void FOM::Form_Load()
{
    st.appDir = sv_.programDir;
    if (!st.appDir.endsWith(QLatin1Char('/')))
        st.appDir += QLatin1Char('/');
    sv_.random.seedFromClock();

    // The frame, title bar and menu bar included, square at half the screen's height.
    const float half = float(sv_.screenHeight()) / 2.0f;
    window.setOuterSize(window.outerSize().width(), int(std::lround(half)));
    window.setOuterSize(window.outerSize().height(), window.outerSize().height());

    LBl.setFontPointSize(13);
    LBl.move(0, 0, 100, 100);
    SEimg.move(0, 0, 100, 100);
    // Still the values at program start: top is the altitude itself here.
    drawHero(0, st.altitude);
    window.canvas().sendToBack(IMG);
    BGM_OPEN();
    STAR_CREATE();
    mnu1[1].setChecked(false);
    RANKING_LOAD();
}

void FOM::Form_Unload()
{
    life_ = Life::Closing;
    BGM_CLOSE();
    RANKING_SAVE();
    finish(0);
}

void FOM::mnu2_Click()
{
    Form_Activate();
}

void FOM::requestClose()
{
    if (!handlesEvents()) {
        // Only the error box can be open now, and the table is written.
        sv_.dialogs.closeAll();
        return;
    }
    if (depth_ > 0) {
        // A handler is waiting on a box (the name prompt, a message): close
        // it as Cancel, and shut down once that handler has finished.
        if (life_ == Life::Running)
            life_ = Life::CloseAsked;
        sv_.dialogs.closeAll();
        return;
    }
    dispatch([this] { Form_Unload(); });
}

void FOM::quitSignalled()
{
    quitSignalled_ = true;
    requestClose();
}

void FOM::dispatch(const std::function<void()>& handler)
{
    if (!handlesEvents())
        return;
    ++depth_;
    try {
        handler();
    } catch (const GameError& e) {
        fail(e.message());
    } catch (const std::bad_alloc&) {
        fail(QCoreApplication::translate("Errors", "メモリが足りなくなりました。"));
    } catch (const std::exception&) {
        // Its text is the library's, in English: the box says it in ours.
        fail(QCoreApplication::translate("Errors", "思いがけないエラーが起きました。"));
    }
    --depth_;
    if (depth_ == 0 && life_ == Life::CloseAsked)
        dispatch([this] { Form_Unload(); });
}

void FOM::fail(const QString& message)
{
    if (!handlesEvents())
        return;
    // A failing shutdown has closed the tune already: that is its first
    // step, and the sound control reports no errors.
    const bool tuneOpen = life_ != Life::Closing;
    life_ = Life::Failed;
    stopTimers();   // nothing ticks behind the error box
    if (cues_)
        cues_->silence();
    QString text = message;
    // The table must outlive the error: write it before anything else.
    if (scoreFile_.isOpen()) {
        try {
            RANKING_SAVE();
        } catch (const GameError& e) {
            text += QStringLiteral("\n\n") + e.message();
        }
    }
    if (tuneOpen)
        BGM_CLOSE();
    text += QCoreApplication::translate("Errors", "\n\nゲームを終了します。");
    sv_.dialogs.error(text, appTitle(), {.text = spoken_words::readAloud(spoken_words::lines(text)), .ok = spoken_words::okButton()});
    finish(1);
}

void FOM::finish(int status)
{
    life_ = Life::Ended;
    stopTimers();
    if (cues_)
        cues_->silence();
    if (!exitStatus_) {
        exitStatus_ = status;
        window.hide();
        if (sv_.endProgram)
            sv_.endProgram(status);
    }
}

void FOM::stopTimers()
{
    for (auto* t : {MMCTIM.get(), miruteoTIM.get(), SHPTIM.get()})
        t->setEnabled(false);
}

platform::Picture FOM::picture(const QString& name) const
{
    platform::Picture loaded = platform::loadPicture(st.appDir + name);
    loaded.setDescription(art::pictureWords(name));
    return loaded;
}

void FOM::setCueDevice(platform::CueDevice* device)
{
    if (cues_)
        cues_->silence();
    cues_.reset();
    if (!device)
        return;
    cues_ = std::make_unique<SoundCues>(*device);
    // Switched on during a flight: the tone starts at the height he is at.
    if (st.scene == QString() && miruteoTIM->enabled())
        cues_->flying(st.altitude);
}
