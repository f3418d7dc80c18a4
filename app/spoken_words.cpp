// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "app/spoken_words.h"

#include <QCoreApplication>

#include <cstring>

namespace spoken_words {

// Each text's English is the English shown for it.
QString lines(const QString& shown)
{
    // Works on a copy, because replace and remove below change the string in place.
    QString words = shown;
    // This must come before the loop: a text opening with CR LF starts with a carriage return,
    // which the loop would not see as an empty line. "\r\nA" becomes "\nA" here and "A" after the
    // loop.
    words.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Drops leading line breaks only; blank lines further down stay. A text of nothing but breaks
    // ends up empty, which also ends the loop.
    while (words.startsWith(QLatin1Char('\n')))
        words.remove(0, 1);
    return words;
}

QString howToStart() { return QCoreApplication::translate("Spoken", "クリック、スペースキーかリターンキーではじまります。"); }

QString title(const QString& pictureWords)
{
    // Without picture words the line break is left out too, so the result never opens with an
    // empty line.
    return pictureWords.isEmpty() ? howToStart() : pictureWords + QLatin1Char('\n') + howToStart();
}

QString flightStart(int d)
{
    // Said as one: "とびたった。" and the distance.
    return QCoreApplication::translate("Spoken", "とびたった。") + distance(d);
}

// The number goes in after the lookup, so a translation can put %1 wherever its grammar wants it.
QString distance(int d) { return QCoreApplication::translate("Spoken", "きょり %1").arg(d); }

QString melting() { return QCoreApplication::translate("Spoken", "つ、つばさがとける"); }

QString wingsGone() { return QCoreApplication::translate("Spoken", "つばさがなくなった\n「もう、とべない」"); }

QString fallen()
{
    return QCoreApplication::translate("Spoken", "のぞみも\u3000たっせられぬまま\nしんでしまった\u3000せいねんの\u3000たましいは\nとわに\u3000うちゅうを\u3000さまようのです。");
}

QString distanceAndPlace(int d, int place)
{
    // The places as words: an English place is an ordinal.
    static const char* const kPlaces[] = {
        QT_TRANSLATE_NOOP("Spoken", "いちい"), QT_TRANSLATE_NOOP("Spoken", "にい"),
        QT_TRANSLATE_NOOP("Spoken", "さんい"), QT_TRANSLATE_NOOP("Spoken", "よんい"),
        QT_TRANSLATE_NOOP("Spoken", "ごい"),
    };
    // Places count from 1 and the table from 0: place 1 reads kPlaces[0], place 5 reads
    // kPlaces[4]. Anything else, such as 0 or 6, is said in digits and never reaches the table.
    const QString placeWords = place >= 1 && place <= 5 ? QCoreApplication::translate("Spoken", kPlaces[place - 1]) : QString::number(place);
    return QCoreApplication::translate("Spoken", "きょり %1、%2").arg(QString::number(d), placeWords);
}

QString promptTitle(int place) { return QCoreApplication::translate("Spoken", "%1い").arg(place); }

QString prompt(int place)
{
    return QCoreApplication::translate("Spoken", "%1いを\u3000とりました。\nなんて\u3000ながい\u3000きょりでしょう、\nなまえを\u3000いれてね！（はんかく 10もじ）").arg(place);
}

QString howToPlay()
{
    // The adjacent literals join into one string and so one lookup key; the \n closing each piece
    // but the last makes the line breaks.
    return QCoreApplication::translate("Spoken", "マウスクリックで\u3000ミルテオが\u3000はばたきます。\n"
                "とびすぎると\u3000はねが\u3000とけて\n"
                "ミルテオの\u3000ひこう\u3000ダウンりつが\u3000あがります。\n"
                "さがりすぎると\u3000しにます。\n"
                "オプションの\u3000むげん\u3000メニュウで\n"
                "どこまでも\u3000とんでいくことが\u3000できます。\n"
                "（コンピューターの\u3000げんかいまで）");
}

QString version() { return QCoreApplication::translate("Spoken", "ホシワタリ\u3000ばーじょん 1.01\nホシワタリ\u3000かいはつ\u3000チーム"); }

QString okButton() { return QCoreApplication::translate("Spoken", "オーケー"); }

QString menuItem(const char* caption)
{
    struct Item {
        const char* caption;
        const char* spoken;
    };
    // QT_TRANSLATE_NOOP only marks the words for the translation tools. The table therefore keeps
    // the Japanese, and each call translates it anew with whatever translator is installed by
    // then.
    static const Item items[] = {
        {"遊び方", QT_TRANSLATE_NOOP("Spoken", "あそびかた")},
        {"音の練習", QT_TRANSLATE_NOOP("Spoken", "おとの れんしゅう")},
        {"初期化スタート", QT_TRANSLATE_NOOP("Spoken", "しょきか スタート")},
        {"ＢＧＭ", QT_TRANSLATE_NOOP("Spoken", "ビージーエム")},
        {"無限モード", QT_TRANSLATE_NOOP("Spoken", "むげん モード")},
        {"背景効果", QT_TRANSLATE_NOOP("Spoken", "はいけい こうか")},
        {"音の手がかり", QT_TRANSLATE_NOOP("Spoken", "おとの てがかり")},
        {"音の手がかりの大きさ", QT_TRANSLATE_NOOP("Spoken", "おとの てがかりの おおきさ")},
        {"小", QT_TRANSLATE_NOOP("Spoken", "ちいさい")},
        {"中", QT_TRANSLATE_NOOP("Spoken", "ふつう")},
        {"大", QT_TRANSLATE_NOOP("Spoken", "おおきい")},
    };
    // The whole caption has to match byte for byte, so "大" does not catch a longer caption that
    // begins with it.
    for (const Item& item : items)
        if (std::strcmp(item.caption, caption) == 0)
            return QCoreApplication::translate("Spoken", item.spoken);
    return {};
}

QString rankingLine(int shownPlace, const QString& name, int d)
{
    // The dots between the place and the name are read as letters: commas.
    const QString who = name.trimmed().isEmpty() ? QCoreApplication::translate("Spoken", "なまえなし") : name.trimmed();
    // Both strings and the name are filled in by one arg call. Chained calls would search the name
    // as well, and a name containing "%3" would swallow the distance.
    return QCoreApplication::translate("Spoken", "%1、%2、%3").arg(QString::number(shownPlace), who, QString::number(d));
}

QString readAloud(const QString& shown)
{
    // The words with kanji that the boxes' texts are made of, with the kana
    // that follow where they decide the reading; the longest match first.
    struct Reading {
        const char16_t* written;
        const char16_t* said;
    };
    // Entries may stand in any order, since the scan compares lengths.
    static const Reading readings[] = {
        {u"ネットワーク上", u"ネットワークじょう"}, {u"思いがけない", u"おもいがけない"}, {u"読み込め", u"よみこめ"},
        {u"読み取り", u"よみとり"}, {u"読み書き", u"よみかき"}, {u"書き込み", u"かきこみ"}, {u"書き換わ", u"かきかわ"},
        {u"新しい", u"あたらしい"}, {u"知らない", u"しらない"}, {u"大きさ", u"おおきさ"}, {u"大きす", u"おおきす"},
        {u"開いて", u"ひらいて"}, {u"開かれ", u"ひらかれ"}, {u"見つか", u"みつか"}, {u"確かめ", u"たしかめ"},
        {u"終わる", u"おわる"}, {u"一度", u"いちど"}, {u"中身", u"なかみ"}, {u"名前", u"なまえ"}, {u"作る", u"つくる"},
        {u"使い", u"つかい"}, {u"使え", u"つかえ"}, {u"使っ", u"つかっ"}, {u"保存", u"ほぞん"}, {u"分か", u"わか"},
        {u"切れ", u"きれ"}, {u"取り", u"とり"}, {u"同じ", u"おなじ"}, {u"場所", u"ばしょ"}, {u"壊れ", u"こわれ"},
        {u"多す", u"おおす"}, {u"失敗", u"しっぱい"}, {u"専用", u"せんよう"}, {u"届い", u"とどい"}, {u"形式", u"けいしき"},
        {u"待つ", u"まつ"}, {u"待ち", u"まち"}, {u"数値", u"すうち"}, {u"普通", u"ふつう"}, {u"書く", u"かく"},
        {u"残さ", u"のこさ"}, {u"消え", u"きえ"}, {u"異常", u"いじょう"}, {u"種類", u"しゅるい"}, {u"範囲", u"はんい"},
        {u"終了", u"しゅうりょう"}, {u"装置", u"そうち"}, {u"見え", u"みえ"}, {u"記録", u"きろく"}, {u"許さ", u"ゆるさ"},
        {u"読む", u"よむ"}, {u"読め", u"よめ"}, {u"起き", u"おき"}, {u"超え", u"こえ"}, {u"足り", u"たり"},
        {u"途中", u"とちゅう"}, {u"長す", u"ながす"}, {u"開く", u"ひらく"}, {u"開け", u"ひらけ"}, {u"前", u"まえ"},
        {u"長い", u"ながい"}, {u"距離", u"きょり"}, {u"入れ", u"いれ"}, {u"半角", u"はんかく"}, {u"文字", u"もじ"},
        {u"回", u"かい"}, {u"量", u"りょう"}, {u"絵", u"え"}, {u"位", u"い"},
        // The dots between a ranking's place and its name are read as letters.
        {u"・・・", u"、"},
    };
    QString words;
    // Positions and lengths both count UTF-16 units of the shown text.
    for (qsizetype at = 0; at < shown.size();) {
        const Reading* found = nullptr;
        qsizetype length = 0;
        for (const Reading& r : readings) {
            const QString written = QString::fromUtf16(r.written);
            // Starting from length 0, a match must be strictly longer than the best so far.
            if (written.size() > length && QStringView(shown).mid(at).startsWith(written)) {
                found = &r;
                length = written.size();
            }
        }
        if (found) {
            words += QString::fromUtf16(found->said);
            // Skips the whole written form: "名前" gives "なまえ" and moves on by two, so the entry for
            // "前" alone is not applied inside it. The kana go to the output and are not scanned
            // again.
            at += length;
        } else {
            // An unmatched unit is copied unchanged, and the step of one keeps the loop moving.
            words += shown[at++];
        }
    }
    return words;
}

} // namespace spoken_words
