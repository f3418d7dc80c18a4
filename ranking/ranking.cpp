// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The five-place ranking: read at start-up, offered every flight at the new
// game, shown from the menu, written back at shutdown.

#include "app/fom.h"

#include "ranking/score_record.h"

#include <algorithm>
#include <vector>

namespace {

const QString kScoreFile = QStringLiteral("scr.dat");

using Table = std::array<RankRecord, 5>;

// The first place a flight of `distance` qualifies for, or -1: a new score
// goes above an equal older one, and only a flight longer than 30 enters.
int placeFor(const Table& table, int16_t distance)
{
    for (int i = 0; i < 5; ++i)
        if (distance >= table[size_t(i)].score && distance > 30)
            return i;
    return -1;
}

// Puts `entry` at place i; the places below move down, the fifth is dropped.
void insertAt(Table& table, int i, const RankRecord& entry)
{
    for (int j = 4; j > i; --j)
        table[size_t(j)] = table[size_t(j - 1)];
    table[size_t(i)] = entry;
}

// This run's new entries, in the order they were made, entered into the
// table another copy of the game has written meanwhile, by the same rule
// as a flight at the new game.
Table mergedInto(Table onDisk, const Table& ours)
{
    std::vector<RankRecord> made;
    for (const RankRecord& r : ours)
        if (r.madeInRun > 0)
            made.push_back(r);
    std::sort(made.begin(), made.end(),
              [](const RankRecord& a, const RankRecord& b) { return a.madeInRun < b.madeInRun; });
    for (const RankRecord& r : made)
        if (const int i = placeFor(onDisk, r.score); i >= 0)
            insertAt(onDisk, i, r);
    return onDisk;
}

} // namespace

void FOM::RANKING_LOAD()
{
    QString folder = sv_.scoreDir.isEmpty() ? st.appDir : sv_.scoreDir;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    scoreFile_.open(folder + kScoreFile, score_record::kSize);
    const platform::RecordFile::Lock lock(scoreFile_, platform::RecordFile::Lock::Shared);
    tableAsRead_.clear();
    for (int n = 1; n <= 5; ++n) {
        const QByteArray bytes = scoreFile_.read(n);
        tableAsRead_ += bytes;
        st.ranking[n - 1] = score_record::decode(bytes);
    }
}

void FOM::RANKING_SAVE()
{
    try {
        const bool anew = scoreFile_.reattachIfGone();
        const platform::RecordFile::Lock lock(scoreFile_, platform::RecordFile::Lock::Exclusive);
        if (!anew) {
            // Another copy of the game in this folder may have written its
            // table since ours was read: keep its entries and add ours.
            QByteArray now;
            Table onDisk;
            for (int n = 1; n <= 5; ++n) {
                const QByteArray bytes = scoreFile_.read(n);
                now += bytes;
                onDisk[size_t(n - 1)] = score_record::decode(bytes);
            }
            if (now != tableAsRead_)
                st.ranking = mergedInto(onDisk, st.ranking);
        }
        for (int n = 1; n <= 5; ++n)
            scoreFile_.write(n, score_record::encode(st.ranking[n - 1]));
        scoreFile_.close();
    } catch (...) {
        scoreFile_.abandon();
        throw;
    }
}

void FOM::RANKING_CHECK()
{
    const int i = placeFor(st.ranking, st.distance);
    if (i < 0)
        return;
    // A new entry, nothing of the one that moved down: ten spaces until the
    // prompt closes, as if Cancel, in case the game is cut off first.
    RankRecord entry{QString(score_record::kNameChars, QLatin1Char(' ')), st.distance};
    entry.madeInRun = ++entriesMade_;
    insertAt(st.ranking, i, entry);
    const QString place = QString::number(i + 1);
    const QString prompt = place + QStringLiteral("位を取りました。") + QStringLiteral("\r\n")
                           + QStringLiteral("なんて長い距離でしょう、") + QStringLiteral("\r\n")
                           + QStringLiteral("名前を入れてね！（半角10文字）");
    st.ranking[size_t(i)].name = score_record::typedName(sv_.dialogs.input(prompt, place + QStringLiteral("位")));
}

void FOM::mnu3_Click()
{
    QString text;
    for (int i = 0; i < 5; ++i) {
        // A place never filled shows its NULs as spaces.
        const QString name = score_record::shownName(st.ranking[i].name);
        text += QStringLiteral("\r\n") + QString::number(i) + QStringLiteral("・・・") + name
                + QStringLiteral("(") + QString::number(st.ranking[i].score) + QStringLiteral(")");
    }
    sv_.dialogs.message(text, kAppTitle);
}
