// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The score record from any bytes a file may hold, and from any name the
// prompt may give: a record is always 12 bytes, a name always ten
// characters, the score always survives, a record read and written back
// is the same bytes, and a typed name holds no control character.

#include "ranking/score_record.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool holds, const char* what, const QByteArray& input)
{
    if (holds)
        return;
    std::fprintf(stderr, "score record: %s\ninput: %s\n", what, input.toHex(' ').constData());
    std::abort();
}

int16_t scoreOf(const QByteArray& bytes)
{
    const auto at = [&](int i) { return i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(0); };
    return int16_t(uint16_t(at(10) | at(11) << 8));
}

bool tenCharacters(const QString& name)
{
    return name.toUcs4().size() == score_record::kNameChars;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // As the score file gives it: 12 bytes, or fewer (missing bytes are 0).
    const RankRecord read = score_record::decode(bytes);
    require(tenCharacters(read.name), "a decoded name is not ten characters", bytes);
    require(read.score == scoreOf(bytes), "the decoded score is not bytes 10 and 11", bytes);
    const QByteArray written = score_record::encode(read);
    require(written.size() == score_record::kSize, "an encoded record is not 12 bytes", bytes);
    QByteArray asRead = bytes.left(score_record::kSize);
    asRead.append(QByteArray(score_record::kSize - asRead.size(), '\0'));
    require(written == asRead, "a record nobody changed is not written back byte for byte", bytes);
    const RankRecord again = score_record::decode(written);
    require(again == read, "decode(encode(decode(x))) differs from decode(x)", bytes);
    require(score_record::encode(again) == written, "a written record changes when written again", bytes);

    // As the name prompt gives it: any UTF-16, unpaired surrogates included.
    // (Copied unit by unit: QString::fromUtf16 would read a leading byte
    // order mark instead of keeping it as typed.)
    QString typed;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        typed.append(QChar(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)));
    RankRecord entry;
    entry.name = score_record::typedName(typed);
    entry.score = scoreOf(bytes);
    require(tenCharacters(entry.name), "a fitted name is not ten characters", bytes);
    for (QChar c : entry.name)
        require(c.category() != QChar::Other_Control, "a typed name keeps a control character", bytes);
    const QByteArray stored = score_record::encode(entry);
    require(stored.size() == score_record::kSize, "an encoded entry is not 12 bytes", bytes);
    const RankRecord reread = score_record::decode(stored);
    require(reread.score == entry.score, "the score of an entry does not survive", bytes);
    // A half of a double-byte character would read back as "?" and be
    // written back differently.
    require(score_record::encode(reread) == stored, "an entry's name was cut inside a character", bytes);
    return 0;
}
