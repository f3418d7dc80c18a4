// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The page that teaches the sounds: each sound in its order with its name,
// the game left as it was found, the voice it borrows or makes; the
// practice flight it leads to; and its real box, driven by the keys.

#include "app/cue_switch.h"
#include "media/sound_cues.h"
#include "media/sounds_page.h"
#include "platform/window/dialogs.h"
#include "platform/window/sounds_box.h"
#include "test_platform.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <set>

using platform::SoundsBox;
using testing_support::Game;
using testing_support::RecordingCues;
using Answer = platform::SoundsBox::Answer;

namespace {

// The page's boxes as the player answers them: `answers` in order, then
// Escape. Each box's words are kept; `whileOpen` runs with each box's index
// while it is up (the player listening, the clock going on).
class ScriptedSoundsBox final : public SoundsBox {
public:
    // Runs a whole box at once: the words are kept first, then `whileOpen` has its turn, and the
    // answer is taken last. A hook can therefore read the words of the box it runs in, and can
    // still change `answers` before this box is answered.
    Answer ask(const QString& text, const QString& title, const QString& next, const QString& practise,
               const QString& leave) override
    {
        texts.push_back(text);
        titles.push_back(title);
        buttons = {next, practise, leave};
        // The index counts the boxes since this script was made, not since the page was last
        // opened. A test that opens the page twice with one script sees the second opening go on
        // from where the first stopped.
        if (whileOpen)
            whileOpen(texts.size() - 1);
        // A script that has run out answers as Escape would, so an empty `answers` closes the page
        // at its first box and no test can loop on unanswered boxes.
        if (answers.empty())
            return Answer::Leave;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<Answer> answers;
    std::function<void(size_t)> whileOpen;
    std::vector<QString> texts;
    std::vector<QString> titles;
    // Overwritten by each box, unlike the texts and titles: after a run it holds the labels of the
    // last box shown.
    std::vector<QString> buttons;
};

// A voice the page makes for itself, telling a recording one what it is
// told, and whether it still exists.
class MadeVoice final : public platform::CueDevice {
public:
    // Counts itself in here and out in the destructor, so the counter tells how many such voices
    // exist. The recorder and the counter are held by reference and have to outlive the voice,
    // which the page may keep beyond its own closing.
    MadeVoice(RecordingCues& to, int& alive) : to_(to), alive_(alive) { ++alive_; }
    ~MadeVoice() override { --alive_; }
    void setTone(double hz) override { to_.setTone(hz); }
    void setWarning(double perSecond, double hz) override { to_.setWarning(perSecond, hz); }
    void play(platform::CueSound sound) override { to_.play(sound); }
    void setVolume(double level) override { to_.setVolume(level); }

private:
    RecordingCues& to_;
    int& alive_;
};

// A game whose sounds page is scripted, and whose page's own voice records
// into `madeVoice`.
struct SoundsPage : ::testing::Test {
    // The scripted box and the voice maker are put in place before the game starts. The clock's
    // cues are not switched on here, so a sound of the page goes to a voice made by
    // `makeCueDevice` unless a test calls `setCueDevice`.
    void SetUp() override
    {
        g.soundsBox = &box;
        g.makeCueDevice = [this] {
            ++voicesMade;
            return std::make_unique<MadeVoice>(madeVoice, voicesAlive);
        };
        g.start();
    }
    FOM& f() { return g.fom(); }
    // Returns once the page has closed, as the scripted box answers each question within the call.
    // Whatever is to happen while the page is up must go into `box.whileOpen` beforehand.
    void open() { f().soundsmnu.click(); }
    // The clock does not move between the clicks, so he does not sink between these beats.
    void beats(int n)
    {
        for (int i = 0; i < n; ++i)
            g.clickLabel();
    }
    Game g;
    ScriptedSoundsBox box;
    // Built from the game's clock, so it must stay declared after `g`: members are initialised in
    // the order of their declaration. The clock gives each entry the time it was told.
    RecordingCues madeVoice{g.clock};
    int voicesMade = 0;
    int voicesAlive = 0;
};

const QString kKeys = QStringLiteral("スペースか リターンで つぎへ、エスケープで おわり。");
const QString kInvitation = QStringLiteral("おとは これで ぜんぶ です。\n\n"
                                           "つぎは れんしゅうの ひこう。おちることも、つばさが とけることも ありません。\n"
                                           "スペースか リターンで とびたちます。ひこうは エスケープで おわります。");

// Each sound of the page, in its order: the name it is shown by, what the
// voice is told as its box opens, and what it is told in the three seconds
// after (a held sound ends after two).
struct Step {
    const char16_t* name;
    std::vector<QString> atOpening;
    std::vector<QString> after;
};

const std::vector<Step>& steps()
{
    // The order is part of the test. The sound-by-sound test picks out the glide as index 3, and
    // others count answers along this list: four times Next from the first sound reaches the slow
    // low warning. An empty `after` on a single sound means that nothing follows it, while the
    // glide's is not compared.
    static const std::vector<Step> all = {
        {u"たかさの おと、いちばん した", {"tone 400.00"}, {"tone 0.00"}},
        {u"たかさの おと、まんなか", {"tone 800.00"}, {"tone 0.00"}},
        {u"たかさの おと、いちばん うえ", {"tone 1600.00"}, {"tone 0.00"}},
        // The glide's steps are judged on their own below.
        {u"たかさの おと、したから うえへ", {"tone 400.00"}, {}},
        {u"したの けいこく、ゆっくり", {"warning 2.00 300.00"}, {"warning 0.00 0.00"}},
        {u"したの けいこく、はやい", {"warning 12.00 300.00"}, {"warning 0.00 0.00"}},
        {u"うえの けいこく、ゆっくり", {"warning 2.00 2400.00"}, {"warning 0.00 0.00"}},
        {u"うえの けいこく、はやい", {"warning 12.00 2400.00"}, {"warning 0.00 0.00"}},
        {u"はばたき", {"play Beat"}, {}},
        {u"きょりが のびる はばたき", {"play CountedBeat"}, {}},
        {u"きょり 10 ごとの チャイム", {"play TenthUnit"}, {}},
        {u"つばさが とける", {"play Melting"}, {}},
        {u"したに おちた", {"play FallDeath"}, {}},
        {u"つばさが なくなった", {"play WingsGoneDeath"}, {}},
        {u"ほしに とどいた", {"play Goal"}, {}},
    };
    return all;
}

// Every value of the game a page could disturb.
struct Snapshot {
    // The defaulted comparison covers exactly these members, the two floats by exact equality. A
    // new value of the game that a page could disturb goes unnoticed until it is added both here
    // and in `snapshot()`.
    int16_t altitude, distance, downRate, growth;
    uint8_t wingFrame, page;
    std::optional<QString> scene;
    std::vector<std::pair<QString, int16_t>> ranking;
    std::vector<std::pair<bool, int>> timers;
    QString label;
    bool storyShown, heroShown;
    float heroLeft, heroTop;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(FOM& f)
{
    // Filled by position, so the values must keep the order in which the members are declared. The
    // two empty braces stand for the ranking and the timers, which the loops below fill.
    Snapshot s{f.st.altitude, f.st.distance, f.st.downRate, f.st.growth, f.st.wingFrame, f.st.page, f.st.scene,
               {}, {}, f.LBl.text(), f.SEimg.visible(), f.IMG.visible(), f.IMG.left(), f.IMG.top()};
    for (const RankRecord& r : f.st.ranking)
        s.ranking.emplace_back(r.name, r.score);
    // Whether a timer runs and its interval are kept, but not the time left until its next tick.
    // That the flight resumes with a whole interval is tested separately.
    for (auto* t : {f.MMCTIM.get(), f.miruteoTIM.get(), f.SHPTIM.get()})
        s.timers.emplace_back(t->enabled(), t->interval());
    return s;
}

// A table of five places, each worth a prompt to beat.
QByteArray fullTable()
{
    // Five records of twelve bytes: a name padded with spaces to ten, then the score in two bytes,
    // the low one first. The first is "PLAYER1" and three spaces with 200, written as c8 00; the
    // scores go down by ten to 160.
    QByteArray bytes;
    for (int i = 0; i < 5; ++i) {
        QByteArray name = QByteArray("PLAYER") + char('1' + i);
        name.append(QByteArray(10 - name.size(), ' '));
        const int16_t score = int16_t(200 - 10 * i);
        bytes += name + char(score & 0xff) + char(score >> 8);
    }
    return bytes;
}

} // namespace

TEST_F(SoundsPage, PlaysEachSoundInItsOrderUnderItsNameEachItsOwn)
{
    std::vector<std::vector<QString>> opening, after;
    std::vector<RecordingCues::Told> glide;
    // One Next for each sound and none for the invitation, which the script then answers by
    // leaving. With one more, the practice flight would begin.
    box.answers.assign(steps().size(), Answer::Next);
    box.whileOpen = [&](size_t i) {
        // Read before the clock moves, so this holds just what opening the box told the voice. The
        // box before was given three seconds, in which its sound ended, so no late stop of it is
        // mixed in here.
        opening.push_back(madeVoice.fresh());
        const size_t from = madeVoice.told.size();
        const double openedAt = g.clock.nowMs();
        g.clock.advance(3000);
        after.push_back(madeVoice.fresh());
        // Times are kept from the opening of the glide's box, so the checks below need not know
        // how long the three sounds before it took.
        if (i == 3)
            for (size_t k = from; k < madeVoice.told.size(); ++k)
                glide.push_back({madeVoice.told[k].what, madeVoice.told[k].atMs - openedAt});
    };
    open();

    // The sounds, then the practice flight's invitation, then Escape.
    ASSERT_EQ(box.texts.size(), steps().size() + 1);
    // Holds each sound's opening and ending as one sequence. The openings alone would not do: the
    // lowest tone and the glide both begin with "tone 400.00" and differ only in what follows.
    std::set<std::vector<QString>> heard;
    for (size_t i = 0; i < steps().size(); ++i) {
        const Step& s = steps()[i];
        const QString name = QString::fromUtf16(s.name);
        EXPECT_EQ(box.texts[i], name + "\n\n" + kKeys);
        EXPECT_EQ(box.titles[i], QStringLiteral("おとの れんしゅう"));
        EXPECT_EQ(opening[i], s.atOpening) << name.toStdString();
        if (i != 3) {
            EXPECT_EQ(after[i], s.after) << name.toStdString();
        }
        std::vector<QString> whole = opening[i];
        whole.insert(whole.end(), after[i].begin(), after[i].end());
        heard.insert(whole);
    }
    EXPECT_EQ(heard.size(), steps().size()) << "two sounds of the page are told alike";
    EXPECT_EQ(box.texts.back(), kInvitation);
    // The hook ran for the invitation too, so `opening` has one entry more than there are sounds,
    // and the last belongs to the invitation.
    EXPECT_EQ(opening.back(), std::vector<QString>{}) << "the invitation is silent";
    EXPECT_EQ(box.buttons, (std::vector<QString>{"つぎへ", "れんしゅうの ひこう", "おわり"}));

    // The glide: a step up every 20 ms from the bottom to the top, then off.
    ASSERT_EQ(glide.size(), 101u);
    // Height 0 was told at the opening and is not among these. Height h comes at 20 × h ms: 50 at
    // 1000 ms, 100 at 2000 ms. The silence follows one step later at 2020 ms, which makes 101
    // entries.
    for (int h = 1; h <= 100; ++h) {
        EXPECT_EQ(glide[h - 1].what, RecordingCues::tone(cues::toneHz(h))) << "height " << h;
        EXPECT_DOUBLE_EQ(glide[h - 1].atMs, 20.0 * h) << "height " << h;
    }
    EXPECT_EQ(glide.back().what, "tone 0.00");
    EXPECT_DOUBLE_EQ(glide.back().atMs, 2020.0);
}

TEST_F(SoundsPage, AHeldSoundEndsAfterTwoSecondsOrWhenThePlayerMovesOn)
{
    // Waited out: the tone stops on its own two seconds in.
    box.answers = {Answer::Next};
    // Only the first box is waited on, for longer than the two seconds. The second sound then
    // starts at 2500 ms, so a stop at 2000 ms can only be the tone's own end and not the player
    // moving on.
    box.whileOpen = [&](size_t i) {
        if (i == 0)
            g.clock.advance(2500);
    };
    open();
    ASSERT_GE(madeVoice.told.size(), 2u);
    EXPECT_EQ(madeVoice.told[1].what, "tone 0.00");
    EXPECT_DOUBLE_EQ(madeVoice.told[1].atMs - madeVoice.told[0].atMs, 2000.0);

    // Moved on at once: the next sound stops the one before, whose end does not come later.
    madeVoice.fresh();
    box.answers = {Answer::Next, Answer::Next, Answer::Next, Answer::Next};
    // With no hook the clock stands still through all five boxes. Each stop in the list below is
    // therefore caused by the next sound or by leaving, not by time.
    box.whileOpen = nullptr;
    open();
    // Long enough for an end left waiting by a sound already cut off to come due. It would show as
    // an extra entry after the last "warning 0.00 0.00".
    g.clock.advance(5000);
    EXPECT_EQ(madeVoice.fresh(), (std::vector<QString>{"tone 400.00", "tone 0.00", "tone 800.00", "tone 0.00",
                                                       "tone 1600.00", "tone 0.00", "tone 400.00", "tone 0.00",
                                                       "warning 2.00 300.00", "warning 0.00 0.00"}));
}

TEST_F(SoundsPage, EscapeLeavesAtOnceAndTheCuesVoiceIsLetGo)
{
    // No answers are scripted, so the first box is left at once. The tone is stopped on the way
    // out although its two seconds are not over.
    open();
    EXPECT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(madeVoice.what(), (std::vector<QString>{"tone 400.00", "tone 0.00"}));
    EXPECT_EQ(voicesMade, 1);
    EXPECT_EQ(voicesAlive, 0) << "the page's own voice outlives it";
    // Opened again: a voice again.
    open();
    EXPECT_EQ(voicesMade, 2);
    EXPECT_EQ(voicesAlive, 0);
}

TEST_F(SoundsPage, ThePagesOwnVoiceIsAsLoudAsThePlayerChoseForTheCues)
{
    // The cues off by the player's choice, at the softest step.
    CueSwitch cueSwitch({CueChoice::Off, CueVolume::Soft}, std::nullopt, nullptr, [](platform::CueDevice*) {});
    cueSwitch.start();
    f().setCueSwitch(&cueSwitch);
    open();
    // The volume has to come before the first tone, or that tone would start at a loudness the
    // player did not choose. The cues being off does not silence the page.
    EXPECT_EQ(madeVoice.what(), (std::vector<QString>{"volume 0.25", "tone 400.00", "tone 0.00"}));
    // The switch is a local of this test and dies before the fixture's game, so the game must let
    // go of it here.
    f().setCueSwitch(nullptr);
}

TEST_F(SoundsPage, WithTheCuesOnTheirVoiceIsUsedAndTheFlightsToneComesBackAfter)
{
    f().setCueDevice(&g.cues);
    g.startFlight();
    beats(3);
    // Drops what the flight has told the cues so far, so that the first entry read afterwards is
    // the page silencing the flight.
    g.cues.fresh();
    // Five times Next shows six boxes: the three tones, the glide and the two low warnings. The
    // script then leaves at the sixth.
    box.answers = {Answer::Next, Answer::Next, Answer::Next, Answer::Next, Answer::Next};
    open();
    EXPECT_EQ(voicesMade, 0) << "a second voice beside the cues'";
    const std::vector<QString> told = g.cues.fresh();
    // The flight's tone (at 54, no warning) silenced, the page's six
    // entries, then the tone again at his height.
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told.front(), "tone 0.00");
    EXPECT_EQ(told[1], "tone 400.00");
    // Worked out from his present height instead of being written as a number, so it holds the
    // tone to where he is now and not to the last sound of the page.
    EXPECT_EQ(told.back(), RecordingCues::tone(cues::toneHz(f().st.altitude)));
    EXPECT_NE(std::find(told.begin(), told.end(), "warning 2.00 300.00"), told.end());
}

TEST(SoundsPageWithoutAVoice, StillNamesEverySound)
{
    Game silent;
    ScriptedSoundsBox quiet;
    silent.soundsBox = &quiet;
    silent.start();
    // Neither a voice maker nor a cue device is given to this game, so the boxes must come in full
    // number with nothing to sound them.
    quiet.answers.assign(steps().size(), Answer::Next);
    silent.fom().soundsmnu.click();
    EXPECT_EQ(quiet.texts.size(), steps().size() + 1);
    EXPECT_TRUE(silent.cues.told.empty());
}

TEST_F(SoundsPage, LeavesTheGameTheRankingAndTheTuneAsItFoundThem)
{
    struct Case {
        const char* where;
        std::function<void(Game&)> goThere;
    };
    // Each case starts from a different state of the timers, pictures and cues. In the last one,
    // twenty seconds without a beat are enough for him to sink and the death page to show.
    const Case cases[] = {
        {"the title", [](Game&) {}},
        {"a story page", [](Game& g) { g.clickLabel(); }},
        {"the flight", [](Game& g) {
             g.startFlight();
             for (int i = 0; i < 7; ++i)
                 g.clickLabel();
             g.clock.advance(1200);
         }},
        {"the flight with the cues on", [](Game& g) {
             g.fom().setCueDevice(&g.cues);
             g.startFlight();
             g.clock.advance(700);
         }},
        {"a death page", [](Game& g) {
             g.startFlight();
             g.clock.advance(20000);
         }},
    };
    for (const Case& c : cases) {
        // A fresh game for each case, so nothing one state leaves behind can hide a change in the
        // next; the fixture's own game is not used.
        Game game;
        ScriptedSoundsBox pageBox;
        RecordingCues voice{game.clock};
        int alive = 0;
        game.soundsBox = &pageBox;
        game.makeCueDevice = [&] { return std::make_unique<MadeVoice>(voice, alive); };
        // Written before the game starts, so that the five places are there when it begins, and
        // compared byte for byte at the end.
        game.writeFile("scr.dat", fullTable());
        game.sound.lengthMs = 4000;   // the tune loops on while the page is open
        game.start();
        c.goThere(game);
        const Snapshot before = snapshot(game.fom());
        // Marks where the journal stood, so that the entries made on the way to this state are
        // left out of the check below.
        const size_t journalBefore = game.journal.size();
        // Every sound, each listened to for three seconds, and the invitation.
        pageBox.answers.assign(steps().size(), Answer::Next);
        // Sixteen boxes of three seconds make 48 seconds of game time, in which a running flight
        // would have moved and the four-second tune comes round about a dozen times.
        pageBox.whileOpen = [&](size_t) { game.clock.advance(3000); };
        game.fom().soundsmnu.click();
        EXPECT_EQ(pageBox.texts.size(), steps().size() + 1) << c.where;
        EXPECT_EQ(snapshot(game.fom()), before) << c.where;
        // Only the tune's loop was heard from, every four seconds.
        std::vector<QString> during(game.journal.begin() + long(journalBefore), game.journal.end());
        // Without this the loop below would pass on an empty list. That the tune was heard also
        // shows that the clock really ran while the page was open.
        ASSERT_FALSE(during.empty()) << c.where;
        for (size_t i = 0; i < during.size(); ++i)
            EXPECT_EQ(during[i], i % 2 == 0 ? "sound prev" : "sound play") << c.where << " entry " << i;
        EXPECT_TRUE(game.dialogs.shown.empty()) << c.where;
        EXPECT_EQ(game.readFile("scr.dat"), fullTable()) << c.where;
    }
}

TEST_F(SoundsPage, TheFlightWaitsWhileThePageIsOpenAndGoesOnAfter)
{
    g.startFlight();
    g.clock.advance(500);
    const int16_t altitude = f().st.altitude;
    // A minute in a single box. A flight that did not wait would have sunk to the bottom long
    // before, as twenty seconds without a beat are enough for that.
    box.whileOpen = [&](size_t) { g.clock.advance(60000); };
    open();
    EXPECT_EQ(f().st.altitude, altitude);
    EXPECT_EQ(f().st.scene, QString());
    // The tick at 500 ms has used up the first interval, and the one now in force is 490 ms. A
    // tick left over from before the page would come early, and one counted from anything later
    // than its closing would be missing here.
    g.clock.advance(490);   // the next tick comes a whole interval after the page
    EXPECT_EQ(f().st.altitude, altitude - 1);
}

TEST_F(SoundsPage, AQuitSignalWhileItIsOpenEndsTheGameWithTheTableWritten)
{
    // Left unanswered on purpose: had the page gone on after the quit, the second box would have
    // started the practice flight, and the checks on the box count and the scene would both fail.
    box.answers = {Answer::Next, Answer::Practise};
    box.whileOpen = [&](size_t) { f().quitSignalled(); };
    open();
    EXPECT_EQ(box.texts.size(), 1u) << "the page went on after the quit";
    // Comparing the whole list checks that the game ended once, and with exit code 0.
    EXPECT_EQ(g.endedWith, std::vector<int>{0});
    EXPECT_NE(std::find_if(g.journal.begin(), g.journal.end(),
                           [](const QString& e) { return e.startsWith("file write"); }),
              g.journal.end());
    EXPECT_EQ(voicesAlive, 0);
    EXPECT_EQ(f().st.scene, QString("open")) << "the practice flight began on the way out";
}

// The practice flight.

TEST_F(SoundsPage, ThePracticeFlightIsReachedByItsButtonOrAfterTheLastSound)
{
    struct Case {
        const char* route;
        std::deque<Answer> answers;
        size_t boxes;
    };
    const Case cases[] = {
        {"its button on the first sound", {Answer::Practise}, 1},
        {"its button on the fifth", {Answer::Next, Answer::Next, Answer::Next, Answer::Next, Answer::Practise}, 5},
        {"Space after the invitation", std::deque<Answer>(steps().size() + 1, Answer::Next), steps().size() + 1},
    };
    for (const Case& c : cases) {
        Game game;
        ScriptedSoundsBox pageBox;
        game.soundsBox = &pageBox;
        game.start();
        // Leaves the title first, so that the practice has a story page to replace; the checks on
        // the two pictures below show the change.
        game.clickLabel();   // from the first story page
        pageBox.answers = c.answers;
        game.fom().soundsmnu.click();
        EXPECT_EQ(pageBox.texts.size(), c.boxes) << c.route;
        // An empty scene is the flight. "open" is the title and its story, and the endings have
        // names of their own.
        EXPECT_EQ(game.fom().st.scene, QString()) << c.route;
        EXPECT_TRUE(game.fom().miruteoTIM->enabled()) << c.route;
        EXPECT_TRUE(game.fom().IMG.visible()) << c.route;
        EXPECT_FALSE(game.fom().SEimg.visible()) << c.route;
        EXPECT_EQ(game.fom().LBl.text(), "1") << c.route;
        EXPECT_EQ(game.fom().st.altitude, 50) << c.route;
        EXPECT_EQ(game.fom().miruteoTIM->interval(), 500) << c.route;
    }
}

TEST_F(SoundsPage, WithTheCuesOffThePracticeIsHeardThroughThePagesVoiceUntilItEnds)
{
    const auto escape = [this] { QTest::keyClick(&f().window.canvas(), Qt::Key_Escape); };
    box.answers = {Answer::Practise};
    open();
    EXPECT_EQ(voicesAlive, 1) << "the practice flight has no voice";
    // The page's own sound and its stop come first in this list, so the last entry is the one that
    // belongs to the flight.
    EXPECT_EQ(madeVoice.fresh().back(), "tone 800.00") << "the tone does not start at 50";
    g.clock.advance(500);
    // One tick has taken him from 50 to 49. The tone goes down by a fiftieth of an octave: 800 /
    // 2^(1/50) = 788.99.
    EXPECT_EQ(madeVoice.fresh(), std::vector<QString>{"tone 788.99"});
    // A practice begun from the practice keeps that voice.
    box.answers = {Answer::Practise};
    open();
    // Still one voice made in all: opening the page during a practice neither makes a second nor
    // drops the first before the new flight takes it on.
    EXPECT_EQ(voicesMade, 1);
    EXPECT_EQ(voicesAlive, 1);
    EXPECT_EQ(madeVoice.fresh().back(), "tone 800.00");
    // Escape lets it go: the flight by the rules is silent, as the cues are off.
    escape();
    EXPECT_EQ(voicesAlive, 0);
    EXPECT_EQ(madeVoice.fresh(), std::vector<QString>{"tone 0.00"});
    // Two seconds of a flight by the rules, with several ticks in it. A voice kept by mistake
    // would have been told a new tone at each height.
    g.startFlight();
    g.clock.advance(2000);
    EXPECT_TRUE(madeVoice.fresh().empty());

    // The cues come on during a practice: they stay on after it.
    box.answers = {Answer::Practise};
    open();
    // The cues' own device takes over in the middle of the practice. Escape must then let the
    // page's voice go without taking this device away, which the next flight shows by its tone at
    // 50.
    f().setCueDevice(&g.cues);
    escape();
    EXPECT_EQ(voicesAlive, 0);
    g.cues.fresh();
    g.startFlight();
    EXPECT_EQ(g.cues.fresh(), std::vector<QString>{"tone 800.00"});
}

struct PracticeFlight : SoundsPage {
    // The base comes first because it starts the game. With the cues on, the practice is heard
    // through `g.cues`, and no voice is made. The page's own entries are dropped last, so the
    // tests begin with the flight under way.
    void SetUp() override
    {
        SoundsPage::SetUp();
        f().setCueDevice(&g.cues);
        box.answers = {Answer::Practise};
        open();
        ASSERT_EQ(f().st.scene, QString());
        g.cues.fresh();
    }
    void escape() { QTest::keyClick(&f().window.canvas(), Qt::Key_Escape); }
    // Tells whether the sound occurs at all, not when or how often. The page was left at its first
    // sound, a tone, so a melting, a death or a goal found here can only come from the flight.
    bool played(const QString& what)
    {
        const auto all = g.cues.what();
        return std::find(all.begin(), all.end(), what) != all.end();
    }
};

TEST_F(PracticeFlight, LeftAloneHeSinksToTheBottomAndStaysThereWithTheWarning)
{
    // Two minutes, where a flight by the rules is over within twenty seconds.
    g.clock.advance(120000);
    EXPECT_EQ(f().st.scene, QString());
    EXPECT_EQ(f().st.altitude, 1);
    EXPECT_TRUE(f().miruteoTIM->enabled());
    EXPECT_TRUE(f().IMG.visible());
    EXPECT_FALSE(played("play FallDeath"));
    const std::vector<QString> told = g.cues.what();
    // The last thing told is the fast low warning, so it is still sounding as he rests at the
    // bottom.
    EXPECT_EQ(told.back(), "warning 12.00 300.00");
    EXPECT_EQ(f().LBl.text(), "1");
    // He still answers a beat.
    beats(2);
    EXPECT_EQ(f().st.altitude, 7);
}

TEST_F(PracticeFlight, BeatingOnHeStopsAtTheTopAndHisWingsNeverMelt)
{
    // Every second beat counts, so 56 beats make 1 + 56 / 2 = 29, one short of the 30 that reaches
    // the star and would end the flight. The 50 ms between beats let the flight's timer tick as
    // well.
    for (int i = 0; i < 56; ++i) {
        g.clickLabel();
        g.clock.advance(50);
    }
    EXPECT_EQ(f().st.scene, QString());
    EXPECT_EQ(f().st.altitude, 99);
    // Melting would have raised the rate at which he sinks; at 1 it is still what he set out with.
    EXPECT_EQ(f().st.downRate, 1);
    EXPECT_EQ(f().st.distance, 30 - 1);
    EXPECT_EQ(f().LBl.text(), "29");
    EXPECT_FALSE(played("play Melting"));
    EXPECT_FALSE(played("play WingsGoneDeath"));
    EXPECT_EQ(g.cues.what().back(), "play CountedBeat");
    EXPECT_TRUE(played("warning 12.00 2400.00"));
    EXPECT_TRUE(played("play TenthUnit"));
}

TEST_F(PracticeFlight, EscapeGoesBackToTheTitleAndTheNextFlightIsTheRulesOwn)
{
    // Twenty beats bring the distance to 11, so the 1 expected after Escape shows that it was set
    // back.
    beats(20);
    escape();
    EXPECT_EQ(f().st.scene, QString("open"));
    EXPECT_EQ(f().st.page, 0);
    EXPECT_TRUE(f().SEimg.visible());
    EXPECT_FALSE(f().IMG.visible());
    EXPECT_FALSE(f().miruteoTIM->enabled());
    EXPECT_EQ(f().st.distance, 1);
    EXPECT_EQ(g.storyColour(), testing_support::pictureColour("stt.bmp"));
    // The flight from the title is the rules' own: Escape does nothing to
    // it, and he falls out again at the bottom.
    g.startFlight();
    // Moves the flight away from its starting values, so that an Escape that restarted it would
    // show in the snapshot.
    beats(5);
    const Snapshot before = snapshot(f());
    escape();
    EXPECT_EQ(snapshot(f()), before);
    g.clock.advance(20000);
    EXPECT_EQ(f().st.scene, QString("otiru2"));
}

TEST_F(PracticeFlight, TheStarEndsItAsItEndsEveryFlightAndTheTitleFollows)
{
    // The 58th beat is the one that brings the distance to 30: 1 + 58 / 2. No time passes, so
    // nothing but the beats moves him.
    beats(58);
    EXPECT_EQ(f().st.scene, QString("end"));
    EXPECT_TRUE(played("play Goal"));
    for (int i = 0; i < 3; ++i)
        g.clickLabel();
    EXPECT_EQ(f().st.scene, QString("open"));
    EXPECT_TRUE(g.dialogs.shown.empty());
    // No longer a practice: the next flight ends at the bottom.
    g.startFlight();
    g.clock.advance(20000);
    EXPECT_EQ(f().st.scene, QString("otiru2"));
}

TEST(PracticeFlightRanking, AFlightFarBeyondEveryPlaceIsNeverOfferedOne)
{
    struct Case {
        const char* leftBy;
        std::function<void(Game&)> leave;
    };
    const Case cases[] = {
        {"Escape", [](Game& g) { QTest::keyClick(&g.fom().window.canvas(), Qt::Key_Escape); }},
        {"初期化スタート", [](Game& g) { g.fom().mnu2.click(); }},
        {"a new practice flight", [](Game& g) { g.fom().soundsmnu.click(); }},
    };
    for (const Case& c : cases) {
        Game g;
        ScriptedSoundsBox pageBox;
        g.soundsBox = &pageBox;
        g.start();
        g.fom().mnu1[1].click();   // 無限モード: the distance can pass 30
        ASSERT_TRUE(g.fom().mnu1[1].checked());
        // Entering the practice uses up the first answer. The second is there for the case that
        // leaves by opening the page again; the other two do not reach it.
        pageBox.answers = {Answer::Practise, Answer::Practise};
        g.fom().soundsmnu.click();
        // 210 beats make 1 + 210 / 2 = 106, above each score of a table that holds none yet. By
        // the rules such a flight would earn the first place.
        for (int i = 0; i < 210; ++i)
            g.clickLabel();
        ASSERT_EQ(g.fom().st.distance, 106) << c.leftBy;
        c.leave(g);
        // The message takes the first box shown, which exists only when the check has failed.
        // gtest evaluates what is streamed in that case alone.
        EXPECT_TRUE(g.dialogs.shown.empty()) << c.leftBy << ": " << g.dialogs.shown.front().text.toStdString();
        EXPECT_EQ(g.fom().st.ranking[0].score, 0) << c.leftBy;
    }
}

TEST(PracticeFlightRanking, TheSameFlightByTheRulesIsOfferedItsPlace)
{
    Game g;
    g.start();
    g.fom().mnu1[1].click();
    g.startFlight();
    // Set directly, to the same 106 as the practice above. This is the counterpart of that test:
    // it shows that such a distance does bring up the prompt, so the prompt's absence there is due
    // to the practice.
    g.fom().st.distance = 106;
    g.fom().mnu2.click();
    ASSERT_EQ(g.dialogs.shown.size(), 1u);
    EXPECT_EQ(g.dialogs.shown[0].kind, testing_support::ShownBox::Input);
}

// What the page shows and says.

TEST(SoundsPageWords, EveryNameIsInKanaDigitsAndPunctuationOnly)
{
    std::vector<QString> words = {sounds_page::pageTitle(), sounds_page::nextButton(),
                                  sounds_page::practiseButton(), sounds_page::leaveButton()};
    // Runs one past the last lesson on purpose, as that index gives the invitation.
    for (size_t i = 0; i <= sounds_page::lessons().size(); ++i)
        words.push_back(sounds_page::pageText(i));
    const auto kanaOrPunctuation = [](QChar ch) {
        // What is not listed fails: kanji, Latin letters and also the wide space U+3000. The words
        // of the page are parted by the plain space.
        const char16_t u = ch.unicode();
        return (u >= 0x3041 && u <= 0x309f)       // hiragana
               || (u >= 0x30a0 && u <= 0x30ff)    // katakana, the long vowel mark
               || u == 0x3001 || u == 0x3002      // 、。
               || (u >= '0' && u <= '9') || u == ' ' || u == '\n';
    };
    for (const QString& w : words)
        for (QChar ch : w)
            EXPECT_TRUE(kanaOrPunctuation(ch)) << w.toStdString() << ": " << QString(ch).toStdString();
}

TEST(SoundsPageWords, TheJapaneseVoiceSaysEveryNameAsJapaneseWords)
{
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (espeak.isEmpty())
        GTEST_SKIP() << "espeak-ng is not installed";
    std::vector<QString> words = {sounds_page::pageTitle(), sounds_page::nextButton(),
                                  sounds_page::practiseButton(), sounds_page::leaveButton()};
    for (size_t i = 0; i <= sounds_page::lessons().size(); ++i)
        words.push_back(sounds_page::pageText(i));
    for (const QString& w : words) {
        QProcess p;
        // -q keeps the voice from sounding and -x writes its phonemes to the standard output,
        // which is read below.
        p.start(espeak, {"-v", "ja", "-q", "-x", w});
        // Also false when the program could not be started, so the output is not judged unless the
        // run has finished.
        ASSERT_TRUE(p.waitForFinished(20000)) << w.toStdString();
        ASSERT_EQ(p.exitCode(), 0) << w.toStdString();
        const QString phonemes = QString::fromUtf8(p.readAllStandardOutput());
        // Checked first because empty output would pass the next line: a word passed over in
        // silence has no "(en)" in it either.
        EXPECT_FALSE(phonemes.trimmed().isEmpty()) << w.toStdString();
        EXPECT_FALSE(phonemes.contains("(en)")) << w.toStdString() << " → " << phonemes.toStdString();
    }
}

// The real box.

namespace {

// Does `act` to the modal box once it is open; a box still open two
// seconds later is rejected, so that one that ignores the player fails the
// test instead of hanging it.
struct WhenTheBoxOpens {
    // Must be made before `ask()`, which does not return until the box is closed. The timer ticks
    // inside the box's own event loop, and that is how the player's act gets in while the test
    // waits.
    explicit WhenTheBoxOpens(std::function<void(QMessageBox*)> act)
    {
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this, act] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before anything else, so that the act is done once even if it lets further
            // events run.
            poll.stop();
            opened = true;
            text = box->text();
            title = box->windowTitle();
            modal = box->isModal();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            // Qt orders a message box's buttons by the style of the platform. Sorted, the labels
            // can be compared with one list everywhere.
            buttons.sort();
            focused = qobject_cast<QPushButton*>(box->focusWidget()) ? box->focusWidget()->property("text").toString()
                                                                     : QString();
            // Comes after the readings above because it usually closes the box, which then has no
            // focus or state left to read.
            act(box);
            // The box is the timer's context object: if it is destroyed within the two seconds,
            // the call is dropped and does not touch a box that is gone.
            QTimer::singleShot(2000, box, [this, box] {
                if (box->isVisible()) {
                    stuck = true;
                    box->reject();
                }
            });
        });
        poll.start();
    }
    QTimer poll;
    bool opened = false, stuck = false, modal = false;
    QString text, title, focused;
    QStringList buttons;
};

QPushButton* labelled(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

} // namespace

TEST(SoundsBoxOnScreen, SpaceAndReturnGiveTheNextEscapeLeavesAndItsButtonPractises)
{
    enum class Do { Space, Return, Escape, PractiseButton, LeaveButton, ClosedFromOutside };
    struct Case {
        const char* what;
        Do act;
        Answer answer;
    };
    const Case cases[] = {
        {"Space", Do::Space, Answer::Next},
        {"Return", Do::Return, Answer::Next},
        {"Escape", Do::Escape, Answer::Leave},
        {"the practice button", Do::PractiseButton, Answer::Practise},
        {"the leave button", Do::LeaveButton, Answer::Leave},
        {"closed from outside", Do::ClosedFromOutside, Answer::Leave},
    };
    for (const Case& c : cases) {
        platform::QtSoundsBox box;
        platform::QtDialogs dialogs;
        WhenTheBoxOpens player([&](QMessageBox* b) {
            switch (c.act) {
            // Space is sent to the focused button, since it is a button that takes it as a click.
            // Return and Escape go to the box itself, which passes Return to its default button
            // and treats Escape as a dismissal.
            case Do::Space: QTest::keyClick(b->focusWidget() ? b->focusWidget() : b, Qt::Key_Space); break;
            case Do::Return: QTest::keyClick(b, Qt::Key_Return); break;
            case Do::Escape: QTest::keyClick(b, Qt::Key_Escape); break;
            case Do::PractiseButton: labelled(b, "れんしゅうの ひこう")->click(); break;
            case Do::LeaveButton: labelled(b, "おわり")->click(); break;
            // `dialogs` did not open this box, yet its `closeAll()` has to reach it, and the page
            // has to take that as leaving.
            case Do::ClosedFromOutside: dialogs.closeAll(); break;
            }
        });
        const Answer a = box.ask("はばたき\n\nスペース", "おとの れんしゅう", "つぎへ", "れんしゅうの ひこう", "おわり");
        ASSERT_TRUE(player.opened) << c.what;
        EXPECT_FALSE(player.stuck) << c.what;
        EXPECT_EQ(a, c.answer) << c.what;
        EXPECT_EQ(player.text, "はばたき\n\nスペース") << c.what;
        EXPECT_EQ(player.title, "おとの れんしゅう") << c.what;
        EXPECT_TRUE(player.modal) << c.what;
        // In sorted order, as they were gathered, and not in the order on the screen.
        EXPECT_EQ(player.buttons, (QStringList{"おわり", "つぎへ", "れんしゅうの ひこう"})) << c.what;
        // The focus must start on this button: the Space case presses whatever is focused and
        // expects Next.
        EXPECT_EQ(player.focused, "つぎへ") << c.what;
    }
}
