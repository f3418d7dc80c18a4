// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "app/spoken_words.h"

#include <QCoreApplication>

#include <cstring>

namespace spoken_words {

// Each text's English is the English shown for it.
QString lines(const QString& shown)
{
    QString words = shown;
    words.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (words.startsWith(QLatin1Char('\n')))
        words.remove(0, 1);
    return words;
}

QString howToStart() { return QCoreApplication::translate("Spoken", "クリック、スペースキーかリターンキーではじまります。"); }

QString title(const QString& pictureWords)
{
    return pictureWords.isEmpty() ? howToStart() : pictureWords + QLatin1Char('\n') + howToStart();
}

QString flightStart(int d)
{
    // Said as one: "とびたった。" and the distance.
    return QCoreApplication::translate("Spoken", "とびたった。") + distance(d);
}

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
    return QCoreApplication::translate("Spoken", "マウスクリックで\u3000ミルテオが\u3000はばたきます。\n"
                "とびすぎると\u3000はねが\u3000とけて\n"
                "ミルテオの\u3000ひこう\u3000ダウンりつが\u3000あがります。\n"
                "さがりすぎると\u3000しにます。\n"
                "オプションの\u3000むげん\u3000メニュウで\n"
                "どこまでも\u3000とんでいくことが\u3000できます。\n"
                "（コンピューターの\u3000げんかいまで）");
}

QString version() { return QCoreApplication::translate("Spoken", "ホシワタリ\u3000ばーじょん 1.01\nホシワタリ\u3000かいはつ\u3000チーム"); }

QString menuItem(const char* caption)
{
    struct Item {
        const char* caption;
        const char* spoken;
    };
    static const Item items[] = {
        {"遊び方", QT_TRANSLATE_NOOP("Spoken", "あそびかた")},
        {"音の練習", QT_TRANSLATE_NOOP("Spoken", "おとの れんしゅう")},
        {"ＢＧＭ", QT_TRANSLATE_NOOP("Spoken", "ビージーエム")},
        {"無限モード", QT_TRANSLATE_NOOP("Spoken", "むげん モード")},
        {"背景効果", QT_TRANSLATE_NOOP("Spoken", "はいけい こうか")},
        {"音の手がかり", QT_TRANSLATE_NOOP("Spoken", "おとの てがかり")},
        {"音の手がかりの大きさ", QT_TRANSLATE_NOOP("Spoken", "おとの てがかりの おおきさ")},
        {"小", QT_TRANSLATE_NOOP("Spoken", "ちいさい")},
        {"中", QT_TRANSLATE_NOOP("Spoken", "ふつう")},
        {"大", QT_TRANSLATE_NOOP("Spoken", "おおきい")},
    };
    for (const Item& item : items)
        if (std::strcmp(item.caption, caption) == 0)
            return QCoreApplication::translate("Spoken", item.spoken);
    return {};
}

} // namespace spoken_words
