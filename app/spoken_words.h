// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// What the game says to a screen reader beside what it shows. The voice a
// Japanese desktop speaks with reads kana well and cannot read kanji, so
// where the shown words have kanji they are said in kana; in another
// language they are the shown words. Line breaks are "\n".

#include <QString>

namespace spoken_words {

// Shown words as they are read: CR LF as line breaks, no empty first line.
QString lines(const QString& shown);

// The title: its picture's words and how to start.
QString howToStart();
QString title(const QString& pictureWords);

// The flight: its start, the distance as "where am I" reads it, the melting
// wings, and the two deaths.
QString flightStart(int distance);
QString distance(int distance);
QString melting();
QString wingsGone();
QString fallen();

// The name prompt: its title, what is said of it as it opens, its words.
QString promptTitle(int place);
QString distanceAndPlace(int distance, int place);
QString prompt(int place);

// An item of the menus, or a drop-down, by its Japanese caption: how it is
// read where the caption has kanji or letters the voice spells out; empty
// for a caption that is read as it is.
QString menuItem(const char* caption);

// The how-to-play and version boxes.
QString howToPlay();
QString version();
// The boxes' OK button (its letters are read as English words).
QString okButton();

// One line of the ranking box: its place as the box shows it (from 0), the
// name (blank: a place never filled) and the distance.
QString rankingLine(int shownPlace, const QString& name, int distance);

// Any other box's words (an error, a question) as the voice can say them:
// every word with kanji in kana. Words without kanji (English, a file's
// name) stay as they are.
QString readAloud(const QString& shown);

} // namespace spoken_words
