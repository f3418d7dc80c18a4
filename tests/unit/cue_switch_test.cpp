// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The player's switch and loudness of the sound cues under オプション: the
// mark follows the choice and the screen reader, the choice and the
// loudness are kept in the player's configuration folder and read back by
// the next run, the command line holds for one run only, and a settings
// file that cannot serve gives the defaults and one line, never a box.

#include "app/cue_switch.h"
#include "platform/files/settings.h"
#include "test_platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using testing_support::Game;
using testing_support::RecordingCues;

namespace {

// One run of the game with the cue switch as main.cpp builds it, on the
// settings file in a configuration folder of the test's own.
class GameRun {
public:
    GameRun(const QString& configHome, std::optional<CueChoice> commandLine = std::nullopt)
        : settings(platform::settingsFilePath(QFile::encodeName(configHome), QString()),
                   [this](const QString& line) { lines.push_back(line); })
    {
        g.start();
        sw = std::make_unique<CueSwitch>(
            readCueSettings(settings), commandLine,
            [this] {
                ++made;
                auto d = std::make_unique<RecordingCues>(g.clock);
                device = d.get();
                return d;
            },
            [this](platform::CueDevice* d) {
                used = d;
                g.fom().setCueDevice(d);
            });
        sw->keep = [this](const CueSettings& chosen) { keepCueSettings(settings, chosen); };
        g.fom().setCueSwitch(sw.get());
        sw->start();
    }
    ~GameRun() { sw.reset(); }   // before the window it tells

    bool ticked() { return g.fom().mnuCues.checked(); }
    // The loudness step ticked, or -1 for none or more than one.
    int tickedStep()
    {
        int found = -1;
        for (int i = 0; i < kCueVolumeSteps; ++i)
            if (g.fom().mnuCueVolume[i].checked())
                found = found == -1 ? i : -2;
        return found < 0 ? -1 : found;
    }

    Game g;
    std::vector<QString> lines;   // what the game had for standard error
    platform::Settings settings;
    std::unique_ptr<CueSwitch> sw;
    RecordingCues* device = nullptr;   // the voice made, owned by the switch
    platform::CueDevice* used = nullptr;   // the voice the window tells now
    int made = 0;
};

QString settingsFile(const QTemporaryDir& config)
{
    return config.filePath(QStringLiteral("hoshiwatari/settings"));
}

void writeSettings(const QTemporaryDir& config, const QByteArray& bytes)
{
    QDir(config.path()).mkpath(QStringLiteral("hoshiwatari"));
    QFile f(settingsFile(config));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readSettings(const QTemporaryDir& config)
{
    QFile f(settingsFile(config));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CueSettingsFile, ThePlayersConfigurationFolderOrTheHomesDotConfig)
{
    const QString home = QStringLiteral("/home/player");
    struct Case {
        const char* name;
        std::optional<QByteArray> configHome;
        QString home;
        QString path;
    };
    const Case cases[] = {
        {"unset", std::nullopt, home, "/home/player/.config/hoshiwatari/settings"},
        {"set", QByteArray("/tmp/cfg/"), home, "/tmp/cfg/hoshiwatari/settings"},
        {"empty", QByteArray(""), home, "/home/player/.config/hoshiwatari/settings"},
        {"relative", QByteArray("cfg"), home, "/home/player/.config/hoshiwatari/settings"},
        {"bytes that are no text", QByteArray("/tmp/\xff\xfe"), home, "/home/player/.config/hoshiwatari/settings"},
        {"no home, set", QByteArray("/tmp/cfg"), QString(), "/tmp/cfg/hoshiwatari/settings"},
        {"no home, unset", std::nullopt, QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::settingsFilePath(c.configHome, c.home), c.path) << c.name;
}

// Each step is the player's choice from the menu or a change of the screen
// reader; after it, the mark, whether the cues play, and what is kept.
TEST(CueSwitchMenu, TheMarkFollowsTheChoiceAndTheScreenReader)
{
    enum Step { ReaderOn, ReaderOff, Choose };
    struct After {
        Step step;
        bool ticked;
        CueChoice kept;
    };
    struct Case {
        const char* name;
        std::optional<CueChoice> commandLine;
        std::vector<After> steps;
    };
    using C = CueChoice;
    const Case cases[] = {
        {"no screen reader: on, then back to following it", std::nullopt,
         {{Choose, true, C::On}, {ReaderOn, true, C::On}, {ReaderOff, true, C::On}, {Choose, false, C::FollowScreenReader}}},
        {"a screen reader: off, then back to following it", std::nullopt,
         {{ReaderOn, true, C::FollowScreenReader}, {Choose, false, C::Off}, {ReaderOff, false, C::Off},
          {ReaderOn, false, C::Off}, {Choose, true, C::FollowScreenReader}, {ReaderOff, false, C::FollowScreenReader}}},
        {"--sound-cues, chosen off with no screen reader", C::On,
         {{ReaderOff, true, C::FollowScreenReader}, {Choose, false, C::FollowScreenReader}, {ReaderOn, true, C::FollowScreenReader}}},
        {"--no-sound-cues, chosen on beside a screen reader", C::Off,
         {{ReaderOn, false, C::FollowScreenReader}, {Choose, true, C::FollowScreenReader}, {ReaderOff, false, C::FollowScreenReader}}},
        {"--no-sound-cues, chosen on with no screen reader", C::Off,
         {{Choose, true, C::On}, {ReaderOn, true, C::On}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        GameRun run(config.path(), c.commandLine);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const After& a = c.steps[i];
            SCOPED_TRACE(i);
            if (a.step == Choose)
                run.g.fom().mnuCues.click();
            else
                run.sw->screenReader(a.step == ReaderOn);
            EXPECT_EQ(run.ticked(), a.ticked);
            EXPECT_EQ(run.used != nullptr, a.ticked) << "the cues play while the item is ticked";
            EXPECT_EQ(run.sw->kept().choice, a.kept);
        }
        EXPECT_LE(run.made, 1) << "one voice, kept while the cues are off";
        EXPECT_TRUE(run.lines.empty());
    }
}

TEST(CueSwitchMenu, TheChoiceAndTheLoudnessAreKeptForTheNextRunButNotTheCommandLine)
{
    QTemporaryDir config;
    {
        GameRun first(config.path());
        EXPECT_FALSE(first.ticked());
        EXPECT_EQ(first.tickedStep(), 2) << "loud until the player chooses";
        first.g.fom().mnuCues.click();
        first.g.fom().mnuCueVolume[1].click();
        EXPECT_EQ(first.tickedStep(), 1);
    }
    EXPECT_EQ(readSettings(config), QByteArray("[sound-cues]\nswitch=on\nvolume=medium\n"));
    {
        // The command line turns them off for this run; the file keeps the choice.
        GameRun second(config.path(), CueChoice::Off);
        EXPECT_FALSE(second.ticked());
        EXPECT_EQ(second.tickedStep(), 1);
        EXPECT_EQ(second.made, 0);
    }
    EXPECT_EQ(readSettings(config), QByteArray("[sound-cues]\nswitch=on\nvolume=medium\n"));
    {
        GameRun third(config.path());
        EXPECT_TRUE(third.ticked());
        EXPECT_EQ(third.tickedStep(), 1);
        third.g.fom().mnuCueVolume[0].click();
        third.g.fom().mnuCues.click();
    }
    {
        GameRun fourth(config.path());
        EXPECT_FALSE(fourth.ticked());
        EXPECT_EQ(fourth.tickedStep(), 0);
        EXPECT_EQ(fourth.sw->kept().choice, CueChoice::FollowScreenReader);
        fourth.sw->screenReader(true);
        EXPECT_TRUE(fourth.ticked());
        EXPECT_TRUE(fourth.lines.empty());
    }
}

// The loudness reaches the voice before its first sound, and every step
// chosen after that; a step chosen while the cues are off waits for them.
TEST(CueSwitchMenu, TheLoudnessReachesTheVoice)
{
    QTemporaryDir config;
    writeSettings(config, "[sound-cues]\nvolume=soft\n");
    GameRun run(config.path());
    EXPECT_EQ(run.device, nullptr);
    run.g.fom().mnuCueVolume[1].click();
    EXPECT_EQ(run.made, 0) << "no voice while the cues are off";
    run.g.startFlight();
    run.g.fom().mnuCues.click();
    ASSERT_NE(run.device, nullptr);
    const std::vector<QString> first = run.device->fresh();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), QStringLiteral("volume 0.50"));
    for (const auto& [step, told] : {std::pair{0, "volume 0.25"}, std::pair{2, "volume 1.00"}, std::pair{1, "volume 0.50"}}) {
        run.g.fom().mnuCueVolume[step].click();
        EXPECT_EQ(run.device->fresh(), std::vector<QString>{QString::fromLatin1(told)});
        EXPECT_EQ(run.tickedStep(), step);
    }
}

// What the file holds, or what stands at its name: the defaults, one line
// at most for the run, and the next choice kept wherever it can be.
TEST(CueSwitchMenu, ASettingsFileThatCannotServeGivesTheDefaultsAndOneLine)
{
    struct Case {
        const char* name;
        std::function<void(const QTemporaryDir&)> damage;
        bool saidAtStart;
        bool keptAfterwards;   // a choice made in this run is read by the next
    };
    const Case cases[] = {
        {"none yet", [](const QTemporaryDir&) {}, false, true},
        {"random bytes", [](const QTemporaryDir& c) { writeSettings(c, QByteArray("\x00\x9f[\xff\xfe=\n\x01zz", 11)); }, true, true},
        {"words the game does not know", [](const QTemporaryDir& c) { writeSettings(c, "[sound-cues]\nswitch=loud\nvolume=11\n"); }, true, true},
        {"a folder in its place", [](const QTemporaryDir& c) { QDir(c.path()).mkpath("hoshiwatari/settings"); }, true, false},
        {"a file in place of its folder", [](const QTemporaryDir& c) { QFile f(c.filePath("hoshiwatari")); (void)f.open(QIODevice::WriteOnly); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        c.damage(config);
        {
            GameRun run(config.path());
            EXPECT_EQ(run.lines.size(), c.saidAtStart ? 1u : 0u);
            EXPECT_EQ(run.sw->kept().choice, CueChoice::FollowScreenReader);
            EXPECT_EQ(run.sw->kept().volume, CueVolume::Loud);
            EXPECT_FALSE(run.ticked());
            EXPECT_EQ(run.tickedStep(), 2);
            run.g.fom().mnuCues.click();
            run.g.fom().mnuCueVolume[0].click();
            // The choice holds for this run either way, and no box is shown.
            EXPECT_TRUE(run.ticked());
            EXPECT_EQ(run.tickedStep(), 0);
            EXPECT_TRUE(run.g.dialogs.shown.empty());
            EXPECT_EQ(run.lines.size(), c.saidAtStart || !c.keptAfterwards ? 1u : 0u) << "one line at most";
            for (const QString& line : run.lines)
                EXPECT_TRUE(line.startsWith("hoshiwatari: 設定のファイル " + settingsFile(config))) << line.toStdString();
        }
        GameRun next(config.path());
        EXPECT_EQ(next.ticked(), c.keptAfterwards);
        EXPECT_EQ(next.tickedStep(), c.keptAfterwards ? 0 : 2);
    }
}
