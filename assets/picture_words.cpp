// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "assets/picture_words.h"

#include <QCoreApplication>

namespace art {

// Looks the file name up in a fixed table and translates the matching description on each call, so
// the result follows the translators installed at that moment; without a translation the kana
// itself comes back.
QString pictureWords(const QString& fileName)
{
    // As assets/story_pages.cpp draws them, in kana: they are only ever
    // read aloud, and the Japanese voice cannot read kanji.
    struct Words {
        // Must equal the name pages::drawAll() gives the page, or the lookup misses it.
        const char* file;
        const char* words;
    };
    // The context "Pictures" here must match the one passed to translate() below, or translations
    // are not found.
    static const Words kWords[] = {
        {"stt.bmp", QT_TRANSLATE_NOOP("Pictures", "タイトル「ホシワタリ」。よるの\u3000ふるさとの\u3000おかから、つばさの\u3000せいねんが\u3000とおくの\u3000ほしへ\u3000とびたつ\u3000え")},
        {"open0.bmp", QT_TRANSLATE_NOOP("Pictures", "よるの\u3000おかに\u3000たつ\u3000ちいさな\u3000せいねんが、そらに\u3000ひかる\u3000ほしへ\u3000てを\u3000のばしている\u3000え")},
        {"open1.bmp", QT_TRANSLATE_NOOP("Pictures", "ろうの\u3000つばさの\u3000せいねんが、まちの\u3000あかりの\u3000ともる\u3000ふるさとを\u3000はなれ、ほしを\u3000めざして\u3000うちゅうへ\u3000のぼっていく\u3000え")},
        {"end0.bmp", QT_TRANSLATE_NOOP("Pictures", "あれはてた\u3000さばくの\u3000ほしに、つばさを\u3000おとした\u3000せいねんが\u3000うなだれて\u3000たつ\u3000え。とおくに\u3000あおい\u3000ふるさとの\u3000ほし")},
        {"end1.bmp", QT_TRANSLATE_NOOP("Pictures", "さばくの\u3000ほしの\u3000ふちに\u3000すわった\u3000せいねんが、とおくで\u3000きらきら\u3000ひかる\u3000あこがれの\u3000ほしを\u3000みつめる\u3000え")},
    };
    for (const Words& w : kWords)
        if (fileName == QLatin1String(w.file))
            return QCoreApplication::translate("Pictures", w.words);
    // The comparison is exact and case-sensitive, so "STT.BMP" ends up here too.
    return {};
}

} // namespace art
