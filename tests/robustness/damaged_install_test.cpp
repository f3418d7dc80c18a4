// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// A program folder with damaged files in it, and a desktop's odd language
// settings: the catalogue beside the program damaged, the sound layer cut
// short or replaced, LANGUAGE set beside the C locale. The game speaks
// Japanese or plays silently, says so in one line, and never crashes.

#include "platform/sound/module_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

QString stageFile(const QString& name)
{
    return QFileInfo(QStringLiteral(HW_PROGRAM)).canonicalPath() + QLatin1Char('/') + name;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A copy of the program in a folder of its own (the program finds its
// catalogue and its sound layer beside itself), with the files named.
std::unique_ptr<QTemporaryDir> programCopy(const QStringList& alsoCopied)
{
    auto folder = std::make_unique<QTemporaryDir>();
    EXPECT_TRUE(folder->isValid());
    for (const QString& name : QStringList{QStringLiteral("hoshiwatari")} + alsoCopied)
        EXPECT_TRUE(QFile::copy(stageFile(name), folder->filePath(name))) << name.toStdString();
    return folder;
}

// Nothing of this machine's desktop: no display, no sound server, and the
// language variables given.
// The English locale as a player's system has it, built into a folder of
// the test's own (LOCPATH) whatever this machine has generated: without it
// the C library stays in "C", and Qt says so on standard error beside the
// game's own line.
QString englishLocale()
{
    static QTemporaryDir dir;
    static const bool built = [] {
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {"-i", "en_US", "-f", "UTF-8", dir.filePath(QStringLiteral("en_US.UTF-8"))});
        localedef.waitForFinished(60'000);
        return QFile::exists(dir.filePath(QStringLiteral("en_US.UTF-8/LC_CTYPE")));
    }();
    EXPECT_TRUE(built) << "localedef could not build en_US.UTF-8 (Debian's locales package)";
    return dir.path();
}

QProcessEnvironment session(const QString& runtime, const std::vector<std::pair<QString, QString>>& language)
{
    QProcessEnvironment env;
    env.insert("LOCPATH", englishLocale());
    for (const char* keep : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(keep))
            env.insert(QString::fromLatin1(keep), qEnvironmentVariable(keep));
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("PULSE_SERVER", "unix:/nonexistent");
    for (const auto& [name, value] : language)
        env.insert(name, value);
    return env;
}

struct Answer {
    bool normal;
    int status;
    QString out, err;
};

Answer answer(const QString& program, const QString& option, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, {option});
    EXPECT_TRUE(p.waitForStarted(10'000));
    EXPECT_TRUE(p.waitForFinished(30'000)) << "the program did not end";
    return {p.exitStatus() == QProcess::NormalExit, p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

const QString kJapaneseVersion = QStringLiteral(
    "ホシワタリver1.01 by ホシワタリ開発チーム\n"
    "MIT ライセンスのフリーソフトウェアです。Copyright (c) 2026 ホシワタリ開発チーム\n");
const QString kEnglishVersion = QStringLiteral(
    "Hoshiwatari ver1.01 by the Hoshiwatari team\n"
    "Free software under the MIT licence. Copyright (c) 2026 the Hoshiwatari team\n");

} // namespace

// A catalogue that is not the one built with the program: Japanese, one
// line that names it, and the answer itself whole.
TEST(DamagedInstall, ADamagedCatalogueLeavesTheGameInJapaneseWithOneLine)
{
    const QByteArray built = contents(stageFile("hoshiwatari_en.qm"));
    ASSERT_GT(built.size(), 1000);
    QByteArray flipped = built;
    flipped[built.size() / 2] = char(flipped[built.size() / 2] ^ 0x01);
    QByteArray zeroed = built;
    zeroed.replace(built.size() / 4, 32, QByteArray(32, '\0'));
    QByteArray inserted = built;
    inserted.insert(built.size() / 3, QByteArray("\x7f\x00\x00\x10", 4));
    struct Case {
        const char* what;
        QByteArray catalogue;
    };
    std::vector<Case> cases = {
        {"one bit flipped", flipped},
        {"bytes zeroed", zeroed},
        {"bytes inserted", inserted},
        {"cut in half", built.left(built.size() / 2)},
        {"empty", QByteArray()},
    };
    // Catalogues that crashed Qt's reader in a run of --version or --help.
    for (const QFileInfo& seed : QDir(QStringLiteral(HW_CATALOGUE_SEEDS)).entryInfoList({"crash-*"}, QDir::Files))
        cases.push_back({"a catalogue that crashed the reader", contents(seed.filePath())});
    QTemporaryDir runtime;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = programCopy({});
        write(folder->filePath("hoshiwatari_en.qm"), c.catalogue);
        const QString line = QStringLiteral("hoshiwatari: 翻訳ファイル %1 が壊れているため、日本語で続けます。\n")
                                 .arg(QFileInfo(folder->path()).canonicalFilePath() + "/hoshiwatari_en.qm");
        const auto env = session(runtime.path(), {{"LANG", "en_US.UTF-8"}});
        const Answer version = answer(folder->filePath("hoshiwatari"), "--version", env);
        EXPECT_TRUE(version.normal);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out.toStdString(), kJapaneseVersion.toStdString());
        EXPECT_EQ(version.err.toStdString(), line.toStdString());
        const Answer help = answer(folder->filePath("hoshiwatari"), "--help", env);
        EXPECT_TRUE(help.normal);
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("使い方: hoshiwatari [--sound-cues | --no-sound-cues]")))
            << help.out.toStdString();
        EXPECT_EQ(help.err.toStdString(), line.toStdString());
    }
    // The catalogue as built, copied: English, and not a word on errors.
    const auto folder = programCopy({"hoshiwatari_en.qm"});
    const Answer version = answer(folder->filePath("hoshiwatari"), "--version",
                                  session(runtime.path(), {{"LANG", "en_US.UTF-8"}}));
    EXPECT_EQ(version.out.toStdString(), kEnglishVersion.toStdString());
    EXPECT_EQ(version.err.toStdString(), "");
}

// LANGUAGE is not read beside the C locale, as gettext does not read it.
TEST(DamagedInstall, LanguageBesideTheCLocaleLeavesTheGameInJapanese)
{
    struct Case {
        std::vector<std::pair<QString, QString>> language;
        const QString& version;
    };
    const std::vector<Case> cases = {
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "en_US:en"}}, kJapaneseVersion},
        {{{"LANG", "C"}, {"LANGUAGE", "en"}}, kJapaneseVersion},
        {{{"LC_ALL", "POSIX"}, {"LANG", "en_US.UTF-8"}, {"LANGUAGE", "en_US:en"}}, kJapaneseVersion},
        {{{"LANGUAGE", "en"}}, kJapaneseVersion},
        {{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "en_US:en"}}, kEnglishVersion},
        {{{"LANG", "en_US.UTF-8"}}, kEnglishVersion},
    };
    QTemporaryDir runtime;
    for (const Case& c : cases) {
        QString shown;
        for (const auto& [name, value] : c.language)
            shown += name + '=' + value + ' ';
        SCOPED_TRACE(shown.toStdString());
        const Answer a = answer(QStringLiteral(HW_PROGRAM), "--version", session(runtime.path(), c.language));
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(a.out.toStdString(), c.version.toStdString());
    }
}

// Only a whole shared library is loaded as the sound layer.
TEST(DamagedInstall, TheSoundLayerIsCheckedBeforeItIsLoaded)
{
    const QByteArray layer = contents(QStringLiteral(HW_SOUND_MODULE));
    ASSERT_GT(layer.size(), 20000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cut = QStringLiteral("ファイルが途中で切れています");
    const QString notLibrary = QStringLiteral("共有ライブラリではありません");
    const auto file = [&dir](const char* name, const QByteArray& bytes) {
        write(dir.filePath(name), bytes);
        return dir.filePath(name);
    };
    QByteArray otherKind = layer;
    otherKind[4] = 1;   // ELFCLASS32
    // Cut short with its section table dropped: only the segments tell.
    QByteArray noSections = layer.left(20000);
    noSections.replace(40, 8, QByteArray(8, '\0'));   // e_shoff
    noSections.replace(60, 4, QByteArray(4, '\0'));   // e_shnum, e_shstrndx
    QByteArray tableOutside = layer;
    tableOutside[32 + 4] = 0x7f;   // e_phoff far beyond the end
    ASSERT_EQ(::mkfifo(dir.filePath("fifo").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    struct Case {
        const char* what;
        QString path;
        QString fault;   // empty: loadable
    };
    const std::vector<Case> cases = {
        {"whole", QStringLiteral(HW_SOUND_MODULE), ""},
        {"a copy of it", file("copy.so", layer), ""},
        {"cut to 5000 bytes", file("5000.so", layer.left(5000)), cut},
        {"cut to 20000 bytes", file("20000.so", layer.left(20000)), cut},
        {"one byte short", file("short.so", layer.chopped(1)), cut},
        {"cut, without its section table", file("nosections.so", noSections), cut},
        {"cut inside its header", file("header.so", layer.left(40)), notLibrary},
        {"the program headers outside it", file("table.so", tableOutside), cut},
        {"of another kind", file("other.so", otherKind), QStringLiteral("この計算機の共有ライブラリではありません")},
        {"empty", file("empty.so", QByteArray()), notLibrary},
        {"text", file("text.so", "not a library at all\n"), notLibrary},
        {"missing", dir.filePath("missing.so"), QStringLiteral("ファイルがないか、開けません")},
        {"a folder", dir.filePath("folder"), QStringLiteral("ファイルではありません")},
        {"a pipe", dir.filePath("fifo"), QStringLiteral("ファイルではありません")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::sound::moduleFault(c.path).toStdString(), c.fault.toStdString());
    }
}

// The game with its sound layer cut short, or another library in its
// place, plays on in silence, saying why once; cut short, it used to die of
// SIGBUS about two seconds after its start.
TEST(DamagedInstall, AGameWithABrokenSoundLayerPlaysOnInSilence)
{
    const QStringList pictures = {"stt.bmp", "open0.bmp", "open1.bmp", "end0.bmp", "end1.bmp", "o.wav"};
    const QByteArray layer = contents(stageFile("hoshiwatari-sound.so"));
    struct Case {
        const char* what;
        QByteArray module;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"cut to 5000 bytes", layer.left(5000), "ファイルが途中で切れています"},
        {"cut to 20000 bytes", layer.left(20000), "ファイルが途中で切れています"},
        {"another library", contents(QStringLiteral(HW_OTHER_LIBRARY)), "入口 hoshiwatari_sound_layer がありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = programCopy(pictures);
        write(folder->filePath("hoshiwatari-sound.so"), c.module);
        QTemporaryDir runtime;
        QProcess p;
        QProcessEnvironment env = session(runtime.path(), {{"LANG", "C.UTF-8"}});
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(folder->filePath("hoshiwatari"), {"--sound-cues"});
        ASSERT_TRUE(p.waitForStarted(10'000));
        // The layer is looked at once the title is shown; the line says it
        // was refused, and why.
        QByteArray said;
        const QByteArray line = "hoshiwatari: 音のモジュール " + QFileInfo(folder->path()).canonicalFilePath().toUtf8()
                                + "/hoshiwatari-sound.so を読み込めないため、音なしで続けます（" + c.reason + "）。\n";
        const bool refused = QTest::qWaitFor(
            [&] {
                said += p.readAllStandardError();
                return said.contains(line) || p.state() == QProcess::NotRunning;
            },
            30'000);
        ASSERT_TRUE(refused && p.state() == QProcess::Running) << "the game ended: " << said.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder->filePath("scr.dat")); }, 30'000));
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(30'000));
        said += p.readAllStandardError();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << said.toStdString();
        // The tune and the cues both ask for the layer: one line in all.
        EXPECT_EQ(said.count(line), 1) << said.toStdString();
    }
}
