// ホシワタリ: builds the real platform and the window, and runs the game.

#include "app/fom.h"
#include "platform/pixel_transfer.h"
#include "platform/quit_signals.h"
#include "platform/score_folder.h"
#include "platform/sound/wave_player.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

int main(int argc, char** argv)
{
    platform::sendPixelsOverTheConnection();
    QApplication app(argc, argv);
    // The game ends itself, after its shutdown has written the ranking.
    app.setQuitOnLastWindowClosed(false);
    // Ties the window to the desktop entry (its icon and name in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("invalid.hoshiwatari.Hoshiwatari"));
    // Japanese glyph forms in the menus and boxes too, not a fallback face's.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    QApplication::setFont(font);
    // The boxes' buttons speak Japanese like the rest of the game, whatever
    // the desktop's language.
    QTranslator qtJapanese;
    if (qtJapanese.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtJapanese);

    platform::QtTimerFactory timers;
    platform::QtDialogs dialogs;
    platform::WavePlayer sound(platform::WavePlayer::moduleBeside(QCoreApplication::applicationDirPath()));
    platform::SeededRandom random;
    FOM fom(Services{
        .timers = timers,
        .dialogs = dialogs,
        .sound = sound,
        .random = random,
        .programDir = QCoreApplication::applicationDirPath(),
        .scoreDir = platform::scoreFolder(QCoreApplication::applicationDirPath()),
        .screenHeight = [] { return QGuiApplication::primaryScreen()->geometry().height(); },
        .endProgram = [](int status) { QCoreApplication::exit(status); },
    });
    dialogs.setParent(&fom.window);
    platform::QuitSignals quitSignals([&fom] { fom.requestClose(); });

    // The tune is decoded and the sound layer loaded once the title picture
    // is on the screen (or after two seconds, if the window stays unseen).
    fom.window.canvas().afterFirstPaint = [&sound] { sound.prepare(); };
    QTimer::singleShot(2000, &app, [&sound] { sound.prepare(); });
    fom.start();
    if (fom.exitStatus())
        return *fom.exitStatus();
    return app.exec();
}
