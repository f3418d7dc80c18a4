// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// What a screen reader is given at each step of a game: what is said as
// the page turns, and what "where am I" reads there; in Japanese, in the
// kana the Japanese voice can say, and in English. The words are written
// out here as the player hears them.

#include "app/spoken_words.h"
#include "platform/accessibility/accessibility.h"
#include "platform/session/language.h"
#include "test_platform.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>

using testing_support::Game;
using testing_support::ShownBox;

namespace {

// What one step of the game gave a screen reader: the words said as it
// turned (none, or one announcement), and what the canvas is called then.
struct Heard {
    QStringList said;
    QString called;
    bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& h, std::ostream* os)
{
    *os << "said [" << h.said.join(QStringLiteral(" | ")).toStdString() << "], called "
        << h.called.toStdString();
}

// A game whose every announcement is kept, from its first title on.
struct Listened {
    Listened()
    {
        g.beforeStart = [this](FOM& f) {
            f.window.canvas().onAnnounce = [this](const QString& words) { said << words; };
        };
        g.start();
    }
    // What the step just taken gave.
    Heard heard()
    {
        Heard h{said, platform::describeView(platform::viewOf(g.fom().window.canvas()))};
        said.clear();
        return h;
    }
    Game g;
    QStringList said;
};

enum class Step { Start, Click, Beat, Melt, BeatAtTheTop, Goal, Fall, WingsGone };

void take(Game& g, Step step)
{
    FOM& f = g.fom();
    switch (step) {
    case Step::Start: return;
    case Step::Click: break;
    case Step::Beat: f.st.altitude = 50; break;   // well below the top
    case Step::Melt: f.st.altitude = 99; break;
    case Step::BeatAtTheTop: break;
    case Step::Goal:   // the next beat counts 30
        f.st.distance = 29;
        f.st.wingFrame = 2;
        f.st.altitude = 50;
        break;
    case Step::WingsGone:
        f.st.altitude = 99;
        f.st.downRate = 10;
        break;
    case Step::Fall: g.clock.advanceUntil([&] { return f.st.scene != QString(); }, 30'000); return;
    }
    g.clickLabel();
}

struct Case {
    const char* where;
    Step step;
    Heard heard;
};

// A whole game to the goal, step by step, then one to each death.
void playThrough(const std::vector<Case>& cases)
{
    Listened game;
    for (const Case& c : cases) {
        take(game.g, c.step);
        EXPECT_EQ(game.heard(), c.heard) << c.where;
    }
}

QString u(const char16_t* s) { return QString::fromUtf16(s); }

// The pictures' words and the title as said in Japanese.
const QString kTitleJa = u(u"タイトル「ホシワタリ」。よるの\u3000ふるさとの\u3000おかから、つばさの\u3000せいねんが\u3000"
                           u"とおくの\u3000ほしへ\u3000とびたつ\u3000え\n"
                           u"クリック、スペースキーかリターンキーではじまります。");
const QString kOpen0Ja = u(u"あるところに\nとおいい\u3000よるのほしぞらに\nあこがれをもった\u3000せいねんが\u3000いました。");
const QString kOpen0PictureJa =
    u(u"よるの\u3000おかに\u3000たつ\u3000ちいさな\u3000せいねんが、そらに\u3000ひかる\u3000ほしへ\u3000てを\u3000"
      u"のばしている\u3000え");
const QString kOpen1Ja = u(u"そこで\nせいねんは\u3000ろうではねをつくり\u3000\nうちゅうへと\u3000とびだったのです。");
const QString kOpen1PictureJa =
    u(u"ろうの\u3000つばさの\u3000せいねんが、まちの\u3000あかりの\u3000ともる\u3000ふるさとを\u3000はなれ、ほしを\u3000"
      u"めざして\u3000うちゅうへ\u3000のぼっていく\u3000え");
const QString kEnd0Ja = u(u"ほしにおりたつと\nそこは\nあれはてた\u3000さばくの\u3000ちでした");
const QString kEnd0PictureJa =
    u(u"あれはてた\u3000さばくの\u3000ほしに、つばさを\u3000おとした\u3000せいねんが\u3000うなだれて\u3000たつ\u3000え。"
      u"とおくに\u3000あおい\u3000ふるさとの\u3000ほし");
const QString kEnd1Ja =
    u(u"せいねんの\u3000あこがれた\nきらきらひかる\u3000あのほしは\nとおいいところでしか\nみられないものだったのです");
const QString kEnd1PictureJa =
    u(u"さばくの\u3000ほしの\u3000ふちに\u3000すわった\u3000せいねんが、とおくで\u3000きらきら\u3000ひかる\u3000"
      u"あこがれの\u3000ほしを\u3000みつめる\u3000え");
const QString kMeltingJa = u(u"つ、つばさがとける");

std::vector<Case> aGameToTheGoal(const QString& title, const QString& open0, const QString& open0Picture,
                                 const QString& open1, const QString& open1Picture, const QString& flightStart,
                                 const QStringList& distances, const QString& melting, const QString& end0,
                                 const QString& end0Picture, const QString& end1, const QString& end1Picture)
{
    return {
        {"title", Step::Start, {{title}, title}},
        {"first page", Step::Click, {{open0}, open0 + "\n" + open0Picture}},
        {"second page", Step::Click, {{open1}, open1 + "\n" + open1Picture}},
        {"flight start", Step::Click, {{flightStart}, distances[0]}},
        {"a beat that does not count", Step::Beat, {{}, distances[0]}},
        {"a beat that counts", Step::Beat, {{}, distances[1]}},
        {"melting", Step::Melt, {{melting}, melting}},
        {"a beat that counts at the top", Step::BeatAtTheTop, {{}, melting}},
        {"a beat below the top", Step::Beat, {{}, melting}},
        {"the distance again", Step::Beat, {{}, distances[2]}},
        {"the goal", Step::Goal, {{end0}, end0 + "\n" + end0Picture}},
        {"second ending page", Step::Click, {{end1}, end1 + "\n" + end1Picture}},
        {"the title again", Step::Click, {{title}, title}},
    };
}

} // namespace

TEST(Spoken, EachTurnOfAGameIsSaidOnceInKanaAndWhereAmIReadsWhatIsShown)
{
    playThrough(aGameToTheGoal(kTitleJa, kOpen0Ja, kOpen0PictureJa, kOpen1Ja, kOpen1PictureJa,
                               u(u"とびたった。きょり 1"), {u(u"きょり 1"), u(u"きょり 2"), u(u"きょり 4")}, kMeltingJa,
                               kEnd0Ja, kEnd0PictureJa, kEnd1Ja, kEnd1PictureJa));
}

TEST(Spoken, EachTurnOfAGameIsSaidInEnglish)
{
    platform::GameLanguage language(QStringLiteral(HW_CATALOGUE_DIR), {QStringLiteral("en-US")});
    language.install();
    const QString title = "The title, “Hoshiwatari”. A young man with wings flies off from a hill of his home at "
                          "night to a faraway star\nClick, or press Space or Return, to begin.";
    playThrough(aGameToTheGoal(
        title, "Once upon a time\nthere was a young man\nwho dreamed of the far night sky.",
        "A small young man stands on a hill at night and reaches out to a star shining in the sky",
        "So\nthe young man made wings of wax\nand flew away into space.",
        "The young man with wings of wax leaves his home town and its lights behind and climbs into space toward "
        "the star",
        "He flies off. Distance 1", {"Distance 1", "Distance 2", "Distance 4"}, "M-my wings are melting",
        "He landed on the star.\nBut all he found there\nwas a dry and empty desert",
        "The young man, his wings lost, stands with his head down on a wild desert star. Far away is his blue home "
        "star",
        "The bright, twinkling star\nthe young man dreamed of\ncould only be seen\nfrom far, far away",
        "The young man sits at the edge of the desert star and gazes at the star of his dreams twinkling far away"));
}

namespace {

struct Death {
    Step step;
    QString words;
};

// Each death after a flight of 31 in endless mode, then the prompt it
// leads to: what is said as the death shows, what the prompt says of
// itself (the distance and place, then its words) and what it reads for
// its words, for a flight that earns `place`.
void dieAndEnter(const Death& death, int place, const QString& title, const QString& heard, const QString& prompt)
{
    Listened game;
    FOM& f = game.g.fom();
    f.mnu1[1].click();   // 無限モード
    for (int i = 0; i < place - 1; ++i)
        f.st.ranking[size_t(i)].score = 100;
    game.g.startFlight();
    f.st.distance = 31;
    game.heard();
    take(game.g, death.step);
    EXPECT_EQ(game.heard(), (Heard{{death.words}, death.words})) << "place " << place;
    game.g.clickLabel();
    ASSERT_FALSE(game.g.dialogs.shown.empty());
    const ShownBox& box = game.g.dialogs.shown.back();
    ASSERT_EQ(box.kind, ShownBox::Input);
    EXPECT_EQ(box.spoken.title, title);
    EXPECT_EQ(box.spoken.note, heard + "\n" + prompt);
    EXPECT_EQ(box.spoken.text, prompt);
}

} // namespace

TEST(Spoken, DeathsAndTheNamePromptAreSaidInKana)
{
    const Death wingsGone{Step::WingsGone, u(u"つばさがなくなった\n「もう、とべない」")};
    const Death fallen{Step::Fall, u(u"のぞみも\u3000たっせられぬまま\nしんでしまった\u3000せいねんの\u3000たましいは\n"
                                     u"とわに\u3000うちゅうを\u3000さまようのです。")};
    const QString prompt = u(u"%1いを\u3000とりました。\nなんて\u3000ながい\u3000きょりでしょう、\n"
                             u"なまえを\u3000いれてね！（はんかく 10もじ）");
    const char16_t* places[] = {u"いちい", u"にい", u"さんい", u"よんい", u"ごい"};
    for (int place = 1; place <= 5; ++place)
        for (const Death& death : {wingsGone, fallen})
            dieAndEnter(death, place, u(u"%1い").arg(place), u(u"きょり 31、") + u(places[place - 1]), prompt.arg(place));
}

TEST(Spoken, DeathsAndTheNamePromptAreSaidInEnglishWithThePlaceAnOrdinal)
{
    platform::GameLanguage language(QStringLiteral(HW_CATALOGUE_DIR), {QStringLiteral("en-US")});
    language.install();
    const Death wingsGone{Step::WingsGone, "His wings are gone\n“I... can’t fly any more”"};
    const Death fallen{Step::Fall, "His dream never came true.\nThe soul of the young man\nwill wander space forever."};
    const char* places[] = {"1st", "2nd", "3rd", "4th", "5th"};
    for (int place = 1; place <= 5; ++place)
        for (const Death& death : {wingsGone, fallen})
            dieAndEnter(death, place, QString("Number %1").arg(place), QString("Distance 31, %1 place").arg(places[place - 1]),
                        QString("You are number %1!\nWhat a long way you flew.\nType your name! (10 letters at most)")
                            .arg(place));
}

TEST(Spoken, TheHelpAndVersionBoxesGiveTheirWordsInKana)
{
    struct Case {
        int item;
        QString spoken;
    };
    const Case cases[] = {
        {0, u(u"マウスクリックで\u3000ミルテオが\u3000はばたきます。\nとびすぎると\u3000はねが\u3000とけて\n"
              u"ミルテオの\u3000ひこう\u3000ダウンりつが\u3000あがります。\nさがりすぎると\u3000しにます。\n"
              u"オプションの\u3000むげん\u3000メニュウで\nどこまでも\u3000とんでいくことが\u3000できます。\n"
              u"（コンピューターの\u3000げんかいまで）")},
        {1, u(u"ホシワタリ\u3000ばーじょん 1.01\nホシワタリ\u3000かいはつ\u3000チーム")},
    };
    for (const Case& c : cases) {
        Game g;
        g.start();
        g.fom().playmnu1[c.item].click();
        ASSERT_FALSE(g.dialogs.shown.empty());
        EXPECT_EQ(g.dialogs.shown.back().spoken.text, c.spoken) << "item " << c.item;
    }
}

TEST(Spoken, TheRankingAndErrorBoxesGiveTheirWordsInKana)
{
    {
        // Places never filled, and two of half-width kana: the dots between
        // a place and its name are read as commas.
        Game g;
        g.start();
        FOM& f = g.fom();
        f.st.ranking[0] = RankRecord(QStringLiteral("ﾎｼ        "), 120);
        f.st.ranking[1] = RankRecord(QStringLiteral("ﾐﾙﾃｵ      "), 31);
        f.mnu3.click();
        ASSERT_EQ(g.dialogs.shown.size(), 1u);
        EXPECT_EQ(g.dialogs.shown[0].spoken.text,
                  u(u"0、ﾎｼ、120\n1、ﾐﾙﾃｵ、31\n2、なまえなし、0\n3、なまえなし、0\n4、なまえなし、0"));
    }
    {
        Game g;
        g.removeFile("stt.bmp");
        g.start();
        ASSERT_EQ(g.dialogs.shown.size(), 1u);
        // The file's path is said as it is written.
        EXPECT_EQ(g.dialogs.shown[0].spoken.text,
                  u(u"えのファイル「stt.bmp」がみつかりません。\n") + g.file("stt.bmp") + u(u"\n\nゲームをしゅうりょうします。"));
    }
}

TEST(Spoken, TheRankingBoxIsReadInEnglishAsShown)
{
    platform::GameLanguage language(QStringLiteral(HW_CATALOGUE_DIR), {QStringLiteral("en-US")});
    language.install();
    Game g;
    g.start();
    g.fom().st.ranking[0] = RankRecord(QStringLiteral("Bob       "), 32);
    g.fom().mnu3.click();
    ASSERT_EQ(g.dialogs.shown.size(), 1u);
    EXPECT_EQ(g.dialogs.shown[0].spoken.text,
              "0 ... Bob (32)\n1 ... no name (0)\n2 ... no name (0)\n3 ... no name (0)\n4 ... no name (0)");
}

TEST(Spoken, WordsHeardInFullAreSaidAgainAsTheKeyThatCutThemOffIsLetGo)
{
    // What happens on a page, in order, and what each release says again.
    enum Event { SaidHeld, SaidOnce, Press, Release };
    struct Case {
        const char* what;
        std::vector<Event> events;
        QStringList again;   // what each release gives, in order
    };
    const Case cases[] = {
        {"a press and its release", {SaidHeld, Press, Release}, {"D"}},
        {"a release alone cuts nothing", {SaidHeld, Release}, {""}},
        {"a held key's repeats, then its release", {SaidHeld, Press, Press, Press, Release}, {"D"}},
        {"said again, then cut again", {SaidHeld, Press, Release, Press, Release}, {"D", "D"}},
        {"a second release after one", {SaidHeld, Press, Release, Release}, {"D", ""}},
        {"a press before the words", {Press, SaidHeld, Release}, {""}},
        {"words not held", {SaidOnce, Press, Release}, {""}},
        {"a page turned by the press", {SaidHeld, Press, SaidOnce, Release}, {""}},
        {"a held page turned by the press", {SaidHeld, Press, SaidHeld, Release}, {""}},
    };
    for (const Case& c : cases) {
        platform::HeardInFull heard;
        QStringList given;
        for (Event e : c.events) {
            switch (e) {
            case SaidHeld: heard.said(QStringLiteral("D"), true); break;
            case SaidOnce: heard.said(QStringLiteral("O"), false); break;
            case Press: heard.keyPressed(); break;
            case Release: given << heard.keyReleased(); break;
            }
        }
        EXPECT_EQ(given, c.again) << c.what;
    }
}

namespace {

// Every text a box of errors or of the ranking may show, as the catalogue
// holds the code's Japanese, read aloud: a text added to the code without
// the readings of its kanji is caught here. The places filled in stand for
// a number or a file's name, which is said as it is written.
QStringList everyBoxTextReadAloud()
{
    QFile catalogue(QStringLiteral(HW_SOURCE_DIR "/translations/hoshiwatari_en.ts"));
    EXPECT_TRUE(catalogue.open(QIODevice::ReadOnly)) << catalogue.fileName().toStdString();
    QXmlStreamReader xml(&catalogue);
    QStringList read;
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == QLatin1String("source") && (context == "Errors" || context == "Ranking"))
            read << spoken_words::readAloud(
                spoken_words::lines(xml.readElementText(QXmlStreamReader::IncludeChildElements).replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral("3"))));
    }
    // A separator alone (the ranking's "、") is no word.
    read.removeIf([](const QString& t) { return std::none_of(t.begin(), t.end(), [](QChar c) { return c.isLetterOrNumber(); }); });
    EXPECT_GE(read.size(), 60) << "the errors' and the ranking's texts";
    return read;
}

// Every Japanese text the game gives a screen reader in a game, gathered
// as it is given: announcements, "where am I" at each step, the boxes'
// spoken forms and what the prompt says of itself.
QStringList everythingSaidInJapanese()
{
    QStringList all;
    Listened game;
    const Step aGame[] = {Step::Click, Step::Click, Step::Click, Step::Beat,  Step::Beat, Step::Melt,
                          Step::BeatAtTheTop, Step::Beat, Step::Goal, Step::Click, Step::Click};
    const auto keep = [&](const Heard& h) {
        all << h.said;
        all << h.called;
    };
    keep(game.heard());
    for (Step s : aGame) {
        take(game.g, s);
        keep(game.heard());
    }
    FOM& f = game.g.fom();
    f.mnu1[1].click();
    for (Step death : {Step::WingsGone, Step::Fall}) {
        game.g.startFlight();
        f.st.distance = 31;
        take(game.g, death);
        keep(game.heard());
        game.g.clickLabel();
        keep(game.heard());
    }
    for (int item : {0, 1})
        f.playmnu1[item].click();
    f.mnu3.click();   // the ranking box
    for (const ShownBox& box : game.g.dialogs.shown)
        all << box.spoken.title << box.spoken.text << box.spoken.note << box.spoken.ok;
    // And each item of the drop-downs, and each drop-down, as a screen
    // reader finds them.
    const QList<QMenu*> menus = f.window.findChildren<QMenu*>();
    EXPECT_GE(menus.size(), 3) << "メニュウ, オプション and the loudness's drop-down";
    for (QMenu* menu : menus) {
        if (QAccessibleInterface* dropDown = QAccessible::queryAccessibleInterface(menu))
            all << dropDown->text(QAccessible::Name);
        for (QAction* item : menu->actions())
            if (QAccessibleInterface* read = QAccessible::queryAccessibleInterface(item); read && !item->isSeparator())
                all << read->text(QAccessible::Name);
    }
    // And the bar's own commands.
    if (QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(f.window.findChild<QMenuBar*>()))
        for (int i = 0; i < bar->childCount(); ++i)
            all << bar->child(i)->text(QAccessible::Name);
    all.removeAll(QString());
    all.removeDuplicates();
    return all;
}

} // namespace

TEST(Spoken, TheJapaneseVoiceSaysEveryWordInJapanese)
{
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (espeak.isEmpty())
        GTEST_SKIP() << "espeak-ng is not installed";
    const QStringList said = everythingSaidInJapanese() + everyBoxTextReadAloud();
    // Gathered from the whole run: announcements, "where am I", the
    // prompt and the boxes among them.
    for (const QString& some : {u(u"とびたった。きょり 1"), kEnd1Ja + "\n" + kEnd1PictureJa, u(u"きょり 31、いちい\n1いを\u3000とりました。\nなんて\u3000ながい\u3000きょりでしょう、\n"
                                  u"なまえを\u3000いれてね！（はんかく 10もじ）"),
                                u(u"ホシワタリ\u3000ばーじょん 1.01\nホシワタリ\u3000かいはつ\u3000チーム"),
                                u(u"0、なまえなし、31\n1、なまえなし、31\n2、なまえなし、0\n3、なまえなし、0\n4、なまえなし、0"),
                                u(u"しょきか スタート"), u(u"オーケー")})
        EXPECT_TRUE(said.contains(some)) << some.toStdString();
    for (const QString& words : said) {
        QProcess voice;
        // "(en)" in the phonemes marks a word the Japanese voice could not say.
        voice.start(espeak, {QStringLiteral("-v"), QStringLiteral("ja"), QStringLiteral("-q"), QStringLiteral("-x"), words});
        ASSERT_TRUE(voice.waitForFinished(30'000)) << words.toStdString();
        const QString phonemes = QString::fromUtf8(voice.readAllStandardOutput());
        EXPECT_FALSE(phonemes.trimmed().isEmpty()) << words.toStdString();
        EXPECT_FALSE(phonemes.contains(QStringLiteral("(en)")))
            << words.toStdString() << "\n  is said as " << phonemes.toStdString();
        // Beside other words the voice may also pass over a kanji in silence.
        const bool kanji = std::any_of(words.begin(), words.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
        EXPECT_FALSE(kanji) << words.toStdString();
    }
}
