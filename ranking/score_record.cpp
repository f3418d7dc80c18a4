// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "ranking/score_record.h"

#include "platform/files/codepage.h"

namespace score_record {

namespace {

QString nameOf(const QByteArray& field)
{
    // Each byte gives at most one character, so ten bytes never give more
    // than ten characters.
    return fitName(platform::fromCodePage932(field));
}

// Control characters break the ranking box's one line per place; the line
// and paragraph separators break it the same way.
bool breaksTheLine(QChar c)
{
    const QChar::Category cat = c.category();
    return cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph;
}

QByteArray scoreBytes(int16_t score)
{
    const auto bits = uint16_t(score);
    QByteArray out;
    out.append(char(bits & 0xff));
    out.append(char(bits >> 8));
    return out;
}

} // namespace

QByteArray encode(const RankRecord& r)
{
    if (r.nameBytes.size() == kNameBytes && nameOf(r.nameBytes) == r.name)
        return r.nameBytes + scoreBytes(r.score);
    QByteArray out;
    for (const QByteArray& ch : platform::toCodePage932Chars(r.name)) {
        if (out.size() + ch.size() > kNameBytes)
            break;
        out += ch;
    }
    out.append(QByteArray(kNameBytes - out.size(), ' '));
    return out + scoreBytes(r.score);
}

RankRecord decode(const QByteArray& bytes)
{
    QByteArray rec = bytes.left(kSize);
    rec.append(QByteArray(kSize - rec.size(), '\0'));
    RankRecord r;
    r.nameBytes = rec.left(kNameBytes);
    r.name = nameOf(r.nameBytes);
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

QString shownName(const QString& name)
{
    QString shown = name;
    for (QChar& c : shown)
        if (breaksTheLine(c))
            c = QLatin1Char(' ');
    return shown;
}

QString typedName(const QString& typed)
{
    return fitName(shownName(typed));
}

} // namespace score_record
