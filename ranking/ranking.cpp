// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The five-place ranking: read at start-up, offered every flight at the new
// game, shown from the menu, written back at shutdown.

#include "app/fom.h"

#include "app/spoken_words.h"
#include "platform/session/error_text.h"
#include "platform/files/score_folder.h"
#include "ranking/ranking_table.h"
#include "ranking/score_record.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

namespace {

// The entries this run made that stand in the table, as the ranking box
// writes them: "HOSHI(31)", joined by "、"; empty when there are none.
QString entriesOfThisRun(const ranking_table::Table& table)
{
    QStringList entries;
    for (const RankRecord& r : table) {
        if (r.madeInRun == 0)
            continue;
        QString name = score_record::shownName(r.name);
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        if (name.isEmpty())
            name = QCoreApplication::translate("Ranking", "（名前なし）");
        entries << name + QStringLiteral("(") + QString::number(r.score) + QStringLiteral(")");
    }
    return entries.join(QCoreApplication::translate("Ranking", "、"));
}

QString cannotSave(const QString& file)
{
    return QCoreApplication::translate("Ranking", "スコアファイル「%1」を保存できません（%2）。").arg(file, platform::reasonForError(EBUSY));
}

} // namespace

void FOM::RANKING_LOAD()
{
    QString folder = sv_.scoreDir.isEmpty() ? st.appDir : sv_.scoreDir;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    scoreFile_.open(folder + platform::kScoreFileName, score_record::kSize);
    // Kept for long by another program, the lock is not waited for beyond a
    // few seconds: the table is then read without it. The save compares
    // what the file holds then with what was read here.
    const platform::RecordFile::Lock lock(scoreFile_, platform::RecordFile::Lock::Shared);
    tableAsRead_.clear();
    for (int n = 1; n <= 5; ++n) {
        const QByteArray bytes = scoreFile_.read(n);
        tableAsRead_ += bytes;
        st.ranking[n - 1] = score_record::decode(bytes);
    }
}

void FOM::RANKING_SAVE(bool mayAsk)
{
    using Standing = platform::RecordFile::Standing;
    try {
        const Standing standing = scoreFile_.reattachIfGone();
        std::optional<platform::RecordFile::Lock> lock;
        // A program that keeps the lock may be in the middle of writing a
        // table of its own (another copy of the game, stopped in its save):
        // what the file holds now may not be what it holds once that program
        // goes on, and a table written now could be written over, or write
        // over its entries. Only the player may choose to wait once more.
        for (;;) {
            lock.emplace(scoreFile_, platform::RecordFile::Lock::Exclusive);
            if (!lock->keptByAnother())
                break;
            const QString entries = entriesOfThisRun(st.ranking);
            if (entries.isEmpty()) {
                // Nothing of this run to keep: the file holds all there is.
                scoreFile_.abandon();
                return;
            }
            const auto ask = [&] {
                const QString question =
                    cannotSave(QFileInfo(scoreFile_.path()).fileName()) + QStringLiteral("\r\n")
                    + QCoreApplication::translate("Ranking", "この回の記録: ") + entries + QStringLiteral("\r\n\r\n")
                    + QCoreApplication::translate("Ranking", "「待つ」で、そのプログラムがファイルを使い終わるのをもう一度待ちます。")
                    + QCoreApplication::translate("Ranking", "「保存せずに終了」で、この回の記録を残さずに終了します（ファイルにある記録は消えません）。");
                const QString again = QCoreApplication::translate("Ranking", "待つ");
                const QString giveUp = QCoreApplication::translate("Ranking", "保存せずに終了");
                return sv_.dialogs.askAgain(question, appTitle(), again, giveUp,
                                            {.text = spoken_words::readAloud(spoken_words::lines(question)),
                                             .again = spoken_words::readAloud(again),
                                             .giveUp = spoken_words::readAloud(giveUp)});
            };
            if (mayAsk && !quitSignalled_ && ask())
                continue;
            const QString line = QStringLiteral("hoshiwatari: ") + cannotSave(scoreFile_.path())
                                 + QCoreApplication::translate("Ranking", "この回の記録 ") + entries + QCoreApplication::translate("Ranking", " は保存されていません。");
            if (sv_.printError)
                sv_.printError(line);
            else
                std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            scoreFile_.abandon();
            return;
        }
        // Gone at the save, the file is made again with the whole table.
        if (standing != Standing::Made) {
            // Another copy of the game in this folder may have written its
            // table since ours was read, or another program put another file
            // in its place: keep its entries and add ours.
            QByteArray now;
            ranking_table::Table onDisk;
            for (int n = 1; n <= 5; ++n) {
                const QByteArray bytes = scoreFile_.read(n);
                now += bytes;
                onDisk[size_t(n - 1)] = score_record::decode(bytes);
            }
            if (now != tableAsRead_)
                st.ranking = ranking_table::mergedInto(onDisk, st.ranking);
        }
        QByteArray records;
        for (const RankRecord& r : st.ranking)
            records += score_record::encode(r);
        scoreFile_.writeRecords(records);
        scoreFile_.close();
    } catch (...) {
        scoreFile_.abandon();
        throw;
    }
}

void FOM::RANKING_CHECK()
{
    const int i = ranking_table::placeFor(st.ranking, st.distance);
    if (i < 0)
        return;
    // A new entry, nothing of the one that moved down: ten spaces until the
    // prompt closes, as if Cancel, in case the game is cut off first.
    RankRecord entry{QString(score_record::kNameChars, QLatin1Char(' ')), st.distance};
    entry.madeInRun = ++entriesMade_;
    ranking_table::insertAt(st.ranking, i, entry);
    const QString place = QString::number(i + 1);
    const QString prompt = QCoreApplication::translate("Ranking", "%1位を取りました。\r\n"
                                                                  "なんて長い距離でしょう、\r\n"
                                                                  "名前を入れてね！（半角10文字）").arg(place);
    // As it opens, a screen reader says the box's title and its note, not
    // the prompt: the note says how far he flew and what to do.
    const QString spokenPrompt = spoken_words::prompt(i + 1);
    QString typed = sv_.dialogs.input(prompt, QCoreApplication::translate("Ranking", "%1位").arg(place),
                                      {.title = spoken_words::promptTitle(i + 1), .text = spokenPrompt,
                                       .note = spoken_words::distanceAndPlace(st.distance, i + 1) + QLatin1Char('\n') + spokenPrompt,
                                       .ok = spoken_words::okButton()});
    // Spaces before the name are the space bar's, pressed on from the
    // flight: the name begins where the player began to type it. (An
    // ideographic space is typed on purpose, and stays.)
    while (typed.startsWith(QLatin1Char(' ')))
        typed.remove(0, 1);
    st.ranking[size_t(i)].name = score_record::typedName(typed);
}

void FOM::mnu3_Click()
{
    QString text;
    QStringList spoken;
    for (int i = 0; i < 5; ++i) {
        // A place never filled shows its NULs as spaces.
        const QString name = score_record::shownName(st.ranking[i].name);
        text += QStringLiteral("\r\n")
                + QCoreApplication::translate("Ranking", "%1・・・%2(%3)").arg(QString::number(i), name, QString::number(st.ranking[i].score));
        spoken << spoken_words::rankingLine(i, name, st.ranking[i].score);
    }
    sv_.dialogs.message(text, appTitle(), {.text = spoken.join(QLatin1Char('\n')), .ok = spoken_words::okButton()});
}
