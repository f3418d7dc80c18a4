// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// ホシワタリ: builds the real platform and the window, and runs the game.

#include "app/cue_switch.h"
#include "app/exit_save.h"
#include "app/fom.h"
#include "menus/help_texts.h"
#include "platform/accessibility/accessibility.h"
#include "platform/bus/accessibility_bus.h"
#include "platform/session/command_line.h"
#include "platform/session/game_error.h"
#include "platform/session/language.h"
#include "platform/window/no_shared_memory.h"
#include "platform/session/quit_signals.h"
#include "platform/files/score_folder.h"
#include "platform/bus/screen_reader.h"
#include "platform/files/settings.h"
#include "platform/sound/cue_player.h"
#include "platform/sound/tune_player.h"
#include "platform/window/window_system.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int kSoundThreadAnswerMs = 300;
// The session bus and all the accessibility services together; they
// answer in milliseconds.
constexpr std::chrono::milliseconds kAccessibilityAnswer{1000};

// Whether all of `text` reached the stream; errno says why not.
bool print(std::FILE* to, const QString& text)
{
    errno = 0;
    const bool put = std::fputs(text.toUtf8().constData(), to) >= 0;
    return std::fflush(to) == 0 && put && !std::ferror(to);
}

// An answer on standard output: an answer that did not reach it (a full
// disk, a closed output) is a failure, said on standard error if it can be.
int answer(const QString& text)
{
    if (print(stdout, text))
        return 0;
    const int err = errno != 0 ? errno : EIO;
    print(stderr, platform::outputFailedText(err));
    return 1;
}

// --help, --version and arguments the game does not know: answered before
// any display is needed. The exit status, or nullopt to play.
std::optional<int> answerCommandLine(const platform::CommandLine& line)
{
    switch (line.asked) {
    case platform::CommandLine::Play:
        return std::nullopt;
    case platform::CommandLine::Help: {
        const QString folder = platform::scoreFolderPath(platform::runningProgramFolder());
        return answer(platform::usageText(folder.isEmpty() ? QString() : folder + QLatin1Char('/') + platform::kScoreFileName));
    }
    case platform::CommandLine::Version:
        return answer(platform::versionText(help_text::version()));
    case platform::CommandLine::Unknown:
        print(stderr, platform::unknownArgumentText(line.unknown));
        return 2;
    }
    return 2;
}


// The command line's word on the cues, for this run only.
std::optional<CueChoice> cueChoice(const platform::CommandLine& line)
{
    if (!line.soundCues)
        return std::nullopt;
    return *line.soundCues ? CueChoice::On : CueChoice::Off;
}
} // namespace

int main(int argc, char** argv)
{
    // A lost X connection must reach Qt's own error path, whose exit()
    // still writes the ranking, not kill the game by SIGPIPE at the first
    // write to the dead socket.
    std::signal(SIGPIPE, SIG_IGN);
    // Nor may a limit on the size of files (ulimit -f) kill it in the middle
    // of a save: the write that goes beyond it fails, and the save puts the
    // file's old bytes back and says so in its box.
    std::signal(SIGXFSZ, SIG_IGN);
    const platform::CommandLine line = platform::readCommandLine(argc, argv);
    // The player's language, from the desktop's: Japanese when the game
    // has none of them.
    platform::GameLanguage language(platform::runningProgramFolder(),
                                    platform::desktopLanguages(QLocale::system().uiLanguages(), qgetenv));
    {
        // What is printed before the window, in that language too. The
        // application object opens descriptors of its own: a standard
        // stream the game was started without stays closed, rather than
        // become one of them.
        std::vector<int> placeholders;
        for (int fd = 0; fd <= 2; ++fd)
            if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
                placeholders.push_back(::open("/dev/null", O_RDWR | O_CLOEXEC));
        QCoreApplication lines(argc, argv);
        for (const int fd : placeholders)
            if (fd >= 0)
                ::close(fd);
        language.install();
        if (const std::optional<int> answered = answerCommandLine(line))
            return *answered;
        platform::sendPixelsOverTheConnection();
        if (const QString noDisplay = platform::chooseWindowSystem(argc, argv); !noDisplay.isEmpty()) {
            print(stderr, noDisplay + QLatin1Char('\n'));
            return 1;
        }
        if (const char* without = platform::goWithoutSilentBuses(platform::probeAccessibilityBus(kAccessibilityAnswer)))
            print(stderr, QCoreApplication::translate("CommandLine", without) + QLatin1Char('\n'));
    }
    platform::speakIfQtGivesUp([&language] { language.install(); });
    QApplication app(argc, argv);
    language.install();
    platform::installAccessibility();
    platform::qtConnected();
    // The game ends itself, after its shutdown has written the ranking.
    app.setQuitOnLastWindowClosed(false);
    // Ties the window to the desktop entry (its icon and name in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral(HW_APP_ID));
    // Japanese glyph forms in the menus and boxes too, not a fallback face's.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    QApplication::setFont(font);
    platform::QtTimerFactory timers;
    platform::QtDialogs dialogs;
    platform::TunePlayer sound(platform::TunePlayer::moduleBeside(QCoreApplication::applicationDirPath()));
    platform::SeededRandom random;
    // An installed copy's folder for the ranking that cannot be made ends
    // the game with the score file's box, before anything is shown.
    QString scoreDir;
    std::optional<platform::GameError> noScoreFolder;
    try {
        scoreDir = platform::scoreFolder(QCoreApplication::applicationDirPath());
    } catch (const platform::GameError& e) {
        noScoreFolder = e;
    }
    // The voice of the sound cues, made when they come on (or for the page
    // that teaches them while they are off).
    const auto makeCueVoice = []() -> std::unique_ptr<platform::CueDevice> {
        return std::make_unique<platform::CuePlayer>(
            platform::TunePlayer::moduleBeside(QCoreApplication::applicationDirPath()));
    };
    platform::QtSoundsBox soundsBox;
    FOM fom(Services{
        .timers = timers,
        .dialogs = dialogs,
        .sound = sound,
        .random = random,
        .programDir = QCoreApplication::applicationDirPath(),
        .scoreDir = scoreDir,
        .screenHeight = [] { return platform::screenPixelHeight(); },
        .endProgram = [](int status) { QCoreApplication::exit(status); },
        .soundsBox = &soundsBox,
        .makeCueDevice = makeCueVoice,
    });
    dialogs.setParent(&fom.window);
    soundsBox.setParent(&fom.window);
    const TableSavedOnExit savedOnExit(fom);
    platform::QuitSignals quitSignals([&fom] { fom.quitSignalled(); });
    // The window destroyed by another client ends the game as the end of
    // its X connection would: the table written, at once.
    fom.window.onDestroyed = [&fom] { fom.quitSignalled(); };

    // The flight told by sound, while a screen reader runs or as the player
    // chose, kept from the last run; the command line's word holds for this
    // one. Whether a screen reader runs is always followed: the player's
    // switch may go back to following it at any time.
    platform::Settings settings(platform::settingsFilePath(),
                                [](const QString& line) { print(stderr, line + QLatin1Char('\n')); });
    CueSwitch cueSwitch(
        readCueSettings(settings),
        cueChoice(line), makeCueVoice,
        [&fom](platform::CueDevice* device) { fom.setCueDevice(device); });
    cueSwitch.keep = [&settings](const CueSettings& chosen) { keepCueSettings(settings, chosen); };
    fom.setCueSwitch(&cueSwitch);
    std::unique_ptr<platform::ScreenReaderWatch> screenReader;
    // The tune is decoded and the sound layer loaded, and the cues set up,
    // once the title picture is on the screen (or after two seconds, if the
    // window stays unseen).
    auto afterTitle = [&, started = false]() mutable {
        sound.prepare();
        if (std::exchange(started, true))
            return;
        cueSwitch.start();
        screenReader = platform::ScreenReaderWatch::onSessionBus(
            [&cueSwitch](bool runs) { cueSwitch.screenReader(runs); });
    };
    fom.window.canvas().afterFirstPaint = [&afterTitle] { afterTitle(); };
    QTimer::singleShot(2000, &app, [&afterTitle] { afterTitle(); });
    if (noScoreFolder)
        fom.dispatch([&noScoreFolder] { throw *noScoreFolder; });
    else
        fom.start();
    if (fom.exitStatus())
        return *fom.exitStatus();
    const int status = app.exec();
    // The ranking is written and closed by now. A sound thread that does
    // not answer at once is stuck inside a sound server that hangs: end
    // here rather than wait for it, or tear the sound libraries down
    // under it.
    if (!platform::sound::waitForSoundThread(kSoundThreadAnswerMs)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
