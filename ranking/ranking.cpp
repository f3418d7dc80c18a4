// The five-place ranking: read at start-up, offered every flight at the new
// game, shown from the menu, written back at shutdown.

#include "app/fom.h"

#include "ranking/score_record.h"

namespace {
const QString kScoreFile = QStringLiteral("scr.dat");
}

void FOM::RANKING_LOAD()
{
    QString folder = sv_.scoreDir.isEmpty() ? st.appDir : sv_.scoreDir;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    scoreFile_.open(folder + kScoreFile, score_record::kSize);
    for (int n = 1; n <= 5; ++n)
        st.ranking[n - 1] = score_record::decode(scoreFile_.read(n));
}

void FOM::RANKING_SAVE()
{
    try {
        scoreFile_.reattachIfGone();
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
    for (int i = 0; i < 5; ++i) {
        if (!(st.distance >= st.ranking[i].score && st.distance > 30))
            continue;
        for (int j = 4; j > i; --j)
            st.ranking[j] = st.ranking[j - 1];
        st.ranking[i].score = st.distance;
        const QString place = QString::number(i + 1);
        const QString prompt = place + QStringLiteral("位を取りました。") + QStringLiteral("\r\n")
                               + QStringLiteral("なんて長い距離でしょう、") + QStringLiteral("\r\n")
                               + QStringLiteral("名前を入れてね！（半角10文字）");
        st.ranking[i].name = score_record::fitName(sv_.dialogs.input(prompt, place + QStringLiteral("位")));
        return;
    }
}

void FOM::mnu3_Click()
{
    QString text;
    for (int i = 0; i < 5; ++i) {
        QString name = st.ranking[i].name;
        name.replace(QChar(0), QLatin1Char(' '));   // a place never filled
        text += QStringLiteral("\r\n") + QString::number(i) + QStringLiteral("・・・") + name
                + QStringLiteral("(") + QString::number(st.ranking[i].score) + QStringLiteral(")");
    }
    sv_.dialogs.message(text, kAppTitle);
}
