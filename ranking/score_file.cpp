#include "ranking/score_record.h"

#include "platform/codepage.h"

namespace score_record {

QByteArray encode(const RankRecord& r)
{
    QByteArray out;
    for (const QByteArray& ch : platform::toCodePage932Chars(r.name)) {
        if (out.size() + ch.size() > kNameBytes)
            break;
        out += ch;
    }
    out.append(QByteArray(kNameBytes - out.size(), ' '));
    const auto score = uint16_t(r.score);
    out.append(char(score & 0xff));
    out.append(char(score >> 8));
    return out;
}

RankRecord decode(const QByteArray& bytes)
{
    QByteArray rec = bytes.left(kSize);
    rec.append(QByteArray(kSize - rec.size(), '\0'));
    RankRecord r;
    // Each byte gives at most one character, so ten bytes never give more
    // than ten characters.
    QString name = platform::fromCodePage932(rec.left(kNameBytes));
    r.name = fitName(name);
    r.score = int16_t(uint16_t(uint8_t(rec[10])) | uint16_t(uint8_t(rec[11])) << 8);
    return r;
}

QString fitName(const QString& typed)
{
    // Count characters, not UTF-16 units: never keep half of a pair. (Not
    // through QString::fromUcs4, which takes a leading U+FEFF for a byte
    // order mark and drops it.)
    qsizetype units = 0;
    int chars = 0;
    while (units < typed.size() && chars < kNameChars) {
        const bool pair = typed[units].isHighSurrogate() && units + 1 < typed.size()
                          && typed[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
        ++chars;
    }
    return typed.left(units) + QString(kNameChars - chars, QLatin1Char(' '));
}

} // namespace score_record
