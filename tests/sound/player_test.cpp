// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The sound control as the game drives it, here with no sound server: every
// command in every state stays harmless, the length follows what is open,
// and the sound thread keeps answering.

#include "platform/sound/tune_data.h"
#include "platform/sound/tune_player.h"
#include "wave_files.h"

#include <QStringList>
#include <QTemporaryDir>

#include <sndfile.h>

#include <gtest/gtest.h>

#include <memory>

using platform::TunePlayer;

namespace {

constexpr int kAnswerMs = 10'000; // generous: only a hang fails

class TunePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        tune_ = dir_.filePath(QStringLiteral("tune.wav"));
        ASSERT_TRUE(sound_test::writeWave(tune_, {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 22050},
                                          sound_test::squareWave(0.3f)));
        noise_ = dir_.filePath(QStringLiteral("noise.wav"));
        ASSERT_TRUE(sound_test::writeBytes(noise_, "not a sound at all"));
    }
    void TearDown() override { EXPECT_TRUE(platform::sound::waitForSoundThread(kAnswerMs)); }

    static void run(TunePlayer& player, const QStringList& words)
    {
        for (const QString& word : words)
            player.command(word);
    }

    QString tune_;  // 500 ms
    QString noise_; // not sound

private:
    QTemporaryDir dir_;
};

struct Sequence {
    const char* name;
    QStringList words;
    int32_t lengthMs;
};

} // namespace

TEST_F(TunePlayerTest, EveryCommandInEveryState)
{
    const Sequence cases[] = {
        {"before open", {"play", "stop", "prev", "close", "play"}, 0},
        {"just open", {"open"}, 500},
        {"open and play", {"open", "play"}, 500},
        {"repeated", {"open", "open", "play", "play", "prev", "prev", "stop", "stop", "play"}, 500},
        {"loop as the game does", {"open", "play", "prev", "play", "prev", "play", "stop"}, 500},
        {"rewind while stopped", {"open", "play", "stop", "prev", "play"}, 500},
        {"after close", {"open", "play", "close", "play", "prev", "stop", "close"}, 0},
        {"closed twice", {"open", "close", "close"}, 0},
        {"open again after close", {"open", "play", "close", "open", "play"}, 500},
        {"reopen while playing", {"open", "play", "open"}, 500},
        {"other words", {"OPEN", "Play", " open", "open ", "", "pause", "seek 0", "resume"}, 0},
        {"other words while open", {"open", "pause", "rewind", "Close", "CLOSE"}, 500},
    };
    for (const Sequence& c : cases) {
        SCOPED_TRACE(c.name);
        TunePlayer player(QStringLiteral(HW_SOUND_MODULE));
        player.setFileName(tune_);
        run(player, c.words);
        EXPECT_EQ(player.length(), c.lengthMs);
        EXPECT_TRUE(platform::sound::waitForSoundThread(kAnswerMs));
    }
}

// The length always belongs to the file of the latest "open".
TEST_F(TunePlayerTest, LengthFollowsTheLatestOpen)
{
    TunePlayer player(QStringLiteral(HW_SOUND_MODULE));
    EXPECT_EQ(player.length(), 0);
    player.setFileName(tune_);
    EXPECT_EQ(player.length(), 0); // naming a file does not open it
    player.command(QStringLiteral("open"));
    player.command(QStringLiteral("play"));
    EXPECT_EQ(player.length(), 500);
    player.setFileName(noise_);
    EXPECT_EQ(player.length(), 500); // still the open tune
    player.command(QStringLiteral("open"));
    EXPECT_EQ(player.length(), 0);
    run(player, {"play", "prev", "stop"});
    EXPECT_EQ(player.length(), 0);
    player.setFileName(tune_);
    player.command(QStringLiteral("open"));
    EXPECT_EQ(player.length(), 500);
}

// Players dropped in the middle of playing, one after another, and several
// at once: the sound thread outlives them all and still answers.
TEST_F(TunePlayerTest, PlayersComeAndGoWhilePlaying)
{
    std::vector<std::unique_ptr<TunePlayer>> players;
    for (int i = 0; i < 8; ++i) {
        auto player = std::make_unique<TunePlayer>(QStringLiteral(HW_SOUND_MODULE));
        player->setFileName(tune_);
        run(*player, {"open", "play"});
        EXPECT_EQ(player->length(), 500);
        if (i % 2 == 0)
            players.push_back(std::move(player));
    }
    players.clear();
    EXPECT_TRUE(platform::sound::waitForSoundThread(kAnswerMs));
}
