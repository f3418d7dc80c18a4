#include "test_platform.h"

#include <QFile>
#include <QImage>

namespace testing_support {

void ScriptedDialogs::message(const QString& text, const QString& title)
{
    shown.push_back({ShownBox::Message, text, title});
    if (whileOpen)
        whileOpen(shown.back());
}

void ScriptedDialogs::error(const QString& text, const QString& title)
{
    shown.push_back({ShownBox::Error, text, title});
    if (whileOpen)
        whileOpen(shown.back());
}

QString ScriptedDialogs::input(const QString& prompt, const QString& title)
{
    shown.push_back({ShownBox::Input, prompt, title});
    const int closesBefore = closeAllCalls;
    if (whileOpen)
        whileOpen(shown.back());
    if (closeAllCalls != closesBefore)
        return {};   // closed from outside: Cancel
    if (answers.empty())
        return {};
    std::optional<QString> a = answers.front();
    answers.pop_front();
    return a.value_or(QString());
}

std::vector<QString> RecordingSound::words() const
{
    std::vector<QString> out;
    for (const auto& c : commands)
        out.push_back(c.word);
    return out;
}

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

Game::Game()
{
    for (const char* name : {"stt.bmp", "open0.bmp", "open1.bmp", "end0.bmp", "end1.bmp"}) {
        QImage img(8, 8, QImage::Format_RGB888);
        img.fill(pictureColour(QString::fromLatin1(name)));
        img.save(dir_.filePath(QString::fromLatin1(name)), "BMP");
    }
}

Game::~Game() = default;

void Game::start()
{
    fom_ = std::make_unique<FOM>(Services{
        .timers = clock,
        .dialogs = dialogs,
        .sound = sound,
        .random = random,
        .programDir = dir_.path(),
        .scoreDir = scoreDir,
        .screenHeight = [this] { return screenHeight; },
        .endProgram = [this](int status) { endedWith.push_back(status); },
    });
    fom_->start();
}

void Game::removeFile(const QString& name)
{
    QFile::remove(file(name));
}

void Game::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(file(name));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

QByteArray Game::readFile(const QString& name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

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

QColor Game::storyColour()
{
    const QImage p = fom_->SEimg.picture().toImage();
    return p.isNull() ? QColor() : p.pixelColor(0, 0);
}

} // namespace testing_support
