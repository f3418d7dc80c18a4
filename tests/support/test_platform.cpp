// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "test_platform.h"

#include <QFile>
#include <QImage>
#include <algorithm>

namespace testing_support {

// The box is recorded before whileOpen runs, so the callback already finds it in shown.
void ScriptedDialogs::message(const QString& text, const QString& title, const platform::SpokenBox& spoken)
{
    shown.push_back({ShownBox::Message, text, title, spoken});
    if (whileOpen)
        whileOpen(shown.back());
}

void ScriptedDialogs::error(const QString& text, const QString& title, const platform::SpokenBox& spoken)
{
    shown.push_back({ShownBox::Error, text, title, spoken});
    if (whileOpen)
        whileOpen(shown.back());
}

QString ScriptedDialogs::input(const QString& prompt, const QString& title, const platform::SpokenBox& spoken)
{
    shown.push_back({ShownBox::Input, prompt, title, spoken});
    // Closed from outside or not, the box gives what the player typed.
    if (whileOpen)
        whileOpen(shown.back());
    // Looked at only after whileOpen, so the callback can still queue the answer for the box that
    // is open.
    if (answers.empty())
        return {};
    // A queued nullopt uses up its place in the queue and gives a null QString, the same as an
    // empty queue does.
    const QString a = answers.front() ? *answers.front() : QString();
    answers.pop_front();
    return a;
}

bool ScriptedDialogs::askAgain(const QString& text, const QString& title, const QString& again, const QString& giveUp,
                               const platform::SpokenBox& spoken)
{
    shown.push_back({ShownBox::Question, text, title, spoken});
    questionButtons.emplace_back(again, giveUp);
    // Comparing the count before and after whileOpen tells whether closeAll was called during this
    // question; earlier calls do not matter. A question closed that way leaves its queued answer
    // for the next one.
    const int closedBefore = closeAllCalls;
    if (whileOpen)
        whileOpen(shown.back());
    // Closed from outside, the question gives the second answer.
    if (closeAllCalls != closedBefore || againAnswers.empty())
        return false;
    const bool a = againAnswers.front();
    againAnswers.pop_front();
    return a;
}

std::vector<QString> RecordingSound::words() const
{
    std::vector<QString> out;
    for (const auto& c : commands)
        out.push_back(c.word);
    return out;
}

// Static and shared with setTone, so a test can build the text it expects with the same rounding
// to two decimals.
QString RecordingCues::tone(double hz)
{
    return QStringLiteral("tone %1").arg(hz, 0, 'f', 2);
}

QString RecordingCues::warning(double perSecond, double hz)
{
    return QStringLiteral("warning %1 %2").arg(perSecond, 0, 'f', 2).arg(hz, 0, 'f', 2);
}

QString RecordingCues::sound(platform::CueSound sound)
{
    using platform::CueSound;
    switch (sound) {
    case CueSound::Beat: return QStringLiteral("play Beat");
    case CueSound::CountedBeat: return QStringLiteral("play CountedBeat");
    case CueSound::TenthUnit: return QStringLiteral("play TenthUnit");
    case CueSound::Melting: return QStringLiteral("play Melting");
    case CueSound::FallDeath: return QStringLiteral("play FallDeath");
    case CueSound::WingsGoneDeath: return QStringLiteral("play WingsGoneDeath");
    case CueSound::Goal: return QStringLiteral("play Goal");
    }
    // Reached only by a value that is none of the enumerators above.
    return QStringLiteral("play ?");
}

// Tones, warnings, sounds and volumes all go into the one list, so their order among each other is
// kept.
void RecordingCues::setTone(double hz)
{
    told.push_back({tone(hz), clock_.nowMs()});
}

void RecordingCues::setWarning(double perSecond, double hz)
{
    told.push_back({warning(perSecond, hz), clock_.nowMs()});
}

void RecordingCues::play(platform::CueSound s)
{
    told.push_back({sound(s), clock_.nowMs()});
}

void RecordingCues::setVolume(double level)
{
    told.push_back({QStringLiteral("volume %1").arg(level, 0, 'f', 2), clock_.nowMs()});
}

std::vector<QString> RecordingCues::what() const
{
    std::vector<QString> out;
    for (const Told& t : told)
        out.push_back(t.what);
    return out;
}

// Remembers a position in told, not the entries: with five told and two already fetched it returns
// the last three. A test that empties told itself leaves seen_ too high, and new entries are then
// passed over until the list outgrows it. what() does not move the position.
std::vector<QString> RecordingCues::fresh()
{
    std::vector<QString> out;
    for (size_t i = seen_; i < told.size(); ++i)
        out.push_back(told[i].what);
    seen_ = told.size();
    return out;
}

// Counts every draw, queued or not. Queued numbers do not advance the fallback, so its sequence
// starts from its beginning whenever the queue first runs out.
float ScriptedRandom::next()
{
    ++draws;
    if (!queued.empty()) {
        const float v = queued.front();
        queued.pop_front();
        return v;
    }
    return fallback_.next();
}

// An unknown name gives an invalid QColor, which is also what storyColour returns when no picture
// is shown.
QColor pictureColour(const QString& file)
{
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("stt.bmp"), QColor(200, 10, 10)},
        {QStringLiteral("open0.bmp"), QColor(10, 200, 10)},
        {QStringLiteral("open1.bmp"), QColor(10, 10, 200)},
        {QStringLiteral("end0.bmp"), QColor(200, 200, 10)},
        {QStringLiteral("end1.bmp"), QColor(10, 200, 200)},
    };
    return colours.value(file);
}

// The pictures are on disk before start(), so a test can remove or overwrite them in between.
Game::Game()
{
    // The path lies in a temporary folder and differs from run to run, so the journal keeps only
    // the fixed words.
    sound.onUse = [this](const QString& what) {
        note(what.startsWith(QStringLiteral("sound file ")) ? QStringLiteral("sound file") : what);
    };
    for (const char* name : {"stt.bmp", "open0.bmp", "open1.bmp", "end0.bmp", "end1.bmp"}) {
        QImage img(8, 8, QImage::Format_RGB888);
        img.fill(pictureColour(QString::fromLatin1(name)));
        img.save(dir_.filePath(QString::fromLatin1(name)), "BMP");
    }
}

// The window is the last member declared and so is destroyed first, while the clock, the sound and
// the journal it refers to still exist.
Game::~Game() = default;

// Boxes, score folder, sounds page and cue maker are handed over here, so they must be set before.
// The screen height is asked for through a callback and may change later.
void Game::start()
{
    fom_ = std::make_unique<FOM>(Services{
        .timers = clock,
        .dialogs = boxes ? *boxes : dialogs,
        .sound = sound,
        .random = random,
        .programDir = dir_.path(),
        .scoreDir = scoreDir,
        .screenHeight = [this] { return screenHeight; },
        .endProgram = [this](int status) { endedWith.push_back(status); },
        .scoreFileLog =
            [this](platform::RecordAccess what, int record) {
                using platform::RecordAccess;
                switch (what) {
                case RecordAccess::Open: note(QStringLiteral("file open")); break;
                case RecordAccess::Read: note(QStringLiteral("file read %1").arg(record)); break;
                case RecordAccess::Write: note(QStringLiteral("file write %1").arg(record)); break;
                case RecordAccess::Close: note(QStringLiteral("file close")); break;
                }
            },
        .printError = [this](const QString& line) { errorLines.push_back(line); },
        .soundsBox = soundsBox,
        .makeCueDevice = makeCueDevice,
    });
    // Both hooks need a finished window but must come ahead of its start(), or they would miss the
    // first file calls and messages.
    if (setUpScoreFile)
        setUpScoreFile(FomTestAccess::scoreFile(*fom_));
    if (beforeStart)
        beforeStart(*fom_);
    fom_->start();
}

// Added before onJournal runs, so the callback sees the journal with this entry in it.
void Game::note(const QString& entry)
{
    journal.push_back(entry);
    if (onJournal)
        onJournal(entry);
}

// An entry that never occurred gives an empty list, not the whole journal. With "sound open",
// "file open", "file read 1", asking from "file open" gives the last two.
std::vector<QString> Game::journalFrom(const QString& from) const
{
    auto at = from.isEmpty() ? journal.begin() : std::find(journal.begin(), journal.end(), from);
    return {at, journal.end()};
}

void Game::removeFile(const QString& name)
{
    QFile::remove(file(name));
}

// Replaces whatever the file held. The QFile closes on leaving, so the bytes are written out
// before the caller goes on.
void Game::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(file(name));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// A file that cannot be opened reads as empty, the same as one with no bytes.
QByteArray Game::readFile(const QString& name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Calls the control's handler directly, with no mouse event, so it has run to its end on return.
// Needs start() first, as there is no window before.
void Game::clickLabel()
{
    fom_->LBl.onClick();
}

void Game::clickHero()
{
    fom_->IMG.onClick();
}

void Game::startFlight()
{
    for (int i = 0; i < 3; ++i)
        clickLabel();
}

// One pixel is enough, as each test picture is a single colour, and BMP stores it without loss for
// comparison with pictureColour.
QColor Game::storyColour()
{
    const QImage p = fom_->SEimg.picture().toImage();
    return p.isNull() ? QColor() : p.pixelColor(0, 0);
}

} // namespace testing_support
