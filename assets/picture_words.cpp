// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "assets/picture_words.h"

#include <QCoreApplication>

namespace art {

// Rows are compared one after another, and a match must be exact: "STT.BMP", or "stt.bmp" with a
// directory in front, falls through to the empty string.
QString pictureWords(const QString& fileName)
{
    // As assets/story_pages.cpp draws them.
    struct Words {
        const char* file;
        const char* words;
    };
    // QT_TRANSLATE_NOOP only marks the text for the translation tools. The translate() call below
    // must name the same context, or translations are not found.
    static const Words kWords[] = {
        {"stt.bmp", QT_TRANSLATE_NOOP("Pictures", "タイトル「ホシワタリ」。夜のふるさとの丘から、翼の青年が遠くの星へ飛び立つ絵")},
        {"open0.bmp", QT_TRANSLATE_NOOP("Pictures", "夜の丘に立つ小さな青年が、空に光る星へ手をのばしている絵")},
        {"open1.bmp", QT_TRANSLATE_NOOP("Pictures", "ろうの翼の青年が、町の明かりのともるふるさとをはなれ、星をめざして宇宙へのぼっていく絵")},
        {"end0.bmp", QT_TRANSLATE_NOOP("Pictures", "荒れはてた砂漠の星に、翼を落とした青年がうなだれて立つ絵。遠くに青いふるさとの星")},
        {"end1.bmp", QT_TRANSLATE_NOOP("Pictures", "砂漠の星のふちに座った青年が、遠くできらきら光るあこがれの星を見つめる絵")},
    };
    for (const Words& w : kWords)
        if (fileName == QLatin1String(w.file))
            return QCoreApplication::translate("Pictures", w.words);
    return {};
}

} // namespace art
