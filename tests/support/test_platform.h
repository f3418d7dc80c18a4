// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Test doubles for what the window stands on: scripted boxes, a recording
// sound control on the virtual clock, scripted random numbers, and a
// fixture that builds the whole window in a folder of small pictures.

#include "app/fom.h"
#include "virtual_clock.h"
#include "qstring_printer.h"

#include <QColor>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// What the tests reach inside the window.
class FomTestAccess {
public:
    static platform::RecordFile& scoreFile(FOM& f) { return f.scoreFile_; }
};

namespace testing_support {

struct ShownBox {
    enum Kind { Message, Error, Input, Question } kind;
    QString text;
    QString title;
    platform::SpokenBox spoken = {};   // what a screen reader is given for it
};

class ScriptedDialogs final : public platform::Dialogs {
public:
    void message(const QString& text, const QString& title, const platform::SpokenBox& spoken = {}) override;
    void error(const QString& text, const QString& title, const platform::SpokenBox& spoken = {}) override;
    QString input(const QString& prompt, const QString& title, const platform::SpokenBox& spoken = {}) override;
    bool askAgain(const QString& text, const QString& title, const QString& again, const QString& giveUp,
                  const platform::SpokenBox& spoken = {}) override;
    void closeAll() override { ++closeAllCalls; }

    std::vector<ShownBox> shown;
    // Answers for the input box, in order: what the player types, given on
    // OK and also when the box is closed from outside (closeAll); nullopt is
    // Cancel. Empty: Cancel.
    std::deque<std::optional<QString>> answers;
    // Answers for the question, in order: true for its first button.
    // Empty: the second. The buttons' words of each question asked.
    std::deque<bool> againAnswers;
    std::vector<std::pair<QString, QString>> questionButtons;
    // Runs while a box is open, as the player's (or a signal's) doing.
    std::function<void(const ShownBox&)> whileOpen;
    int closeAllCalls = 0;
};

struct SoundCommand {
    QString word;
    double atMs;
    bool operator==(const SoundCommand&) const = default;
};

inline void PrintTo(const SoundCommand& c, std::ostream* os)
{
    *os << c.word.toStdString() << " at " << c.atMs << " ms";
}

class RecordingSound final : public platform::SoundControl {
public:
    explicit RecordingSound(const platform::VirtualClock& clock) : clock_(clock) {}
    void setFileName(const QString& path) override
    {
        fileName = path;
        tell(QStringLiteral("sound file ") + path);
    }
    void command(const QString& word) override
    {
        commands.push_back({word, clock_.nowMs()});
        tell(QStringLiteral("sound ") + word);
    }
    int32_t length() const override
    {
        tell(QStringLiteral("sound length"));
        return lengthMs;
    }

    QString fileName;
    int32_t lengthMs = 0;
    std::vector<SoundCommand> commands;
    std::vector<QString> words() const;
    // Called with the file name, every command word and every read of the
    // length as they come (to observe the order of the start-up's and the
    // shutdown's steps, for one).
    std::function<void(const QString&)> onUse;

private:
    void tell(const QString& what) const
    {
        if (onUse)
            onUse(what);
    }
    const platform::VirtualClock& clock_;
};

// The sound cues' voice, recording what it is told as "tone 565.69",
// "warning 2.00 150.00", "play Beat"..., each with its time on the clock.
class RecordingCues final : public platform::CueDevice {
public:
    explicit RecordingCues(const platform::VirtualClock& clock) : clock_(clock) {}
    void setTone(double hz) override;
    void setWarning(double perSecond, double hz) override;
    void play(platform::CueSound sound) override;
    void setVolume(double level) override;

    struct Told {
        QString what;
        double atMs;
    };
    std::vector<Told> told;
    std::vector<QString> what() const;
    // The entries told since the last call.
    std::vector<QString> fresh();
    static QString tone(double hz);
    static QString warning(double perSecond, double hz);
    static QString sound(platform::CueSound sound);

private:
    const platform::VirtualClock& clock_;
    size_t seen_ = 0;
};

// Returns the queued numbers in order, then a fixed sequence.
class ScriptedRandom final : public platform::RandomSource {
public:
    void seedFromClock() override { ++seeds; }
    float next() override;
    std::deque<float> queued;
    int draws = 0;
    int seeds = 0;

private:
    platform::SeededRandom fallback_{12345};
};

// Colours of the small stand-in pictures, one per file.
QColor pictureColour(const QString& file);

// A program folder with the five pictures (8 x 8, one colour each) and a
// window built on test doubles.
class Game {
public:
    Game();
    ~Game();
    // Builds the window (and runs the start-up and first new game).
    void start();
    FOM& fom() { return *fom_; }
    QString dir() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    void removeFile(const QString& name);
    void writeFile(const QString& name, const QByteArray& bytes);
    QByteArray readFile(const QString& name) const;

    // The player's clicks, through the controls' Click events.
    void clickLabel();
    void clickHero();
    // The three clicks from the title to the flight.
    void startFlight();
    // The picture now shown in SEimg, as its colour.
    QColor storyColour();

    platform::VirtualClock clock;
    ScriptedDialogs dialogs;
    // When set before start(), the boxes the window opens instead of the scripted ones.
    platform::Dialogs* boxes = nullptr;
    RecordingSound sound{clock};
    // The cues' voice; the window uses it once fom().setCueDevice(&cues).
    RecordingCues cues{clock};
    ScriptedRandom random;
    int screenHeight = 768;
    // Where scr.dat is kept; empty: the program's folder, as a portable copy.
    QString scoreDir;
    std::vector<int> endedWith;
    // What the sound control and the score file were asked to do, in one
    // sequence: "sound open", "sound close", "file open", "file read 1",
    // "file write 5", "file close"... (the sound's file name as
    // "sound file" alone).
    std::vector<QString> journal;
    // Called with each entry as it is added, while the step is under way.
    std::function<void(const QString&)> onJournal;
    // The entries from the first that equals `from` on (all if `from` is empty).
    std::vector<QString> journalFrom(const QString& from) const;
    // When set before start(), called with the score file once the window is
    // built and before its start-up runs (to set its lock's wait, or faults
    // in the calls that write it).
    std::function<void(platform::RecordFile&)> setUpScoreFile;
    // When set before start(), called with the window once it is built and
    // before its start-up runs (to listen to what it says from the first).
    std::function<void(FOM&)> beforeStart;
    // The lines the window had for standard error.
    std::vector<QString> errorLines;
    // When set before start(), the sounds page's boxes and the voice it
    // makes while the cues are off.
    platform::SoundsBox* soundsBox = nullptr;
    std::function<std::unique_ptr<platform::CueDevice>()> makeCueDevice;

private:
    void note(const QString& entry);
    QTemporaryDir dir_;
    std::unique_ptr<FOM> fom_;
};

} // namespace testing_support
