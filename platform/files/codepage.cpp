// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/files/codepage.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace platform {

namespace {

// Converts text through an iconv descriptor that lives as long as its Converter object. Encoding
// goes one code point at a time, so that each character keeps its own bytes; decoding runs over
// the whole input in buffer-sized pieces. Both put "?" where conversion fails, and also when no
// descriptor could be opened.
struct Converter {
    iconv_t cd;
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
    bool ok() const { return cd != iconv_t(-1); }
    void reset() { iconv(cd, nullptr, nullptr, nullptr, nullptr); }
};

// Converts one code point; empty if the code page has no such character.
QByteArray encodeOne(Converter& c, char32_t cp)
{
    // UTF-32LE wants the lowest byte first: U+3042 becomes 42 30 00 00.
    char in[4] = {char(cp & 0xff), char((cp >> 8) & 0xff), char((cp >> 16) & 0xff), char(cp >> 24)};
    char out[16];
    char* ip = in;
    char* op = out;
    size_t il = sizeof in, ol = sizeof out;
    c.reset();
    if (iconv(c.cd, &ip, &il, &op, &ol) == size_t(-1))
        return {};
    return QByteArray(out, int(op - out));
}

} // namespace

QList<QByteArray> toCodePage932Chars(const QString& text)
{
    QList<QByteArray> chars;
    Converter c("CP932", "UTF-32LE");
    for (char32_t cp : text.toUcs4()) {
        QByteArray b = c.ok() ? encodeOne(c, cp) : QByteArray();
        chars.append(b.isEmpty() ? QByteArray("?") : b);
    }
    return chars;
}

QString fromCodePage932(const QByteArray& bytes)
{
    Converter c("UTF-16LE", "CP932");
    if (!c.ok())
        return QString(bytes.size(), QLatin1Char('?'));
    QString out;
    const char* p = bytes.constData();
    size_t left = size_t(bytes.size());
    char buf[64];
    while (left > 0) {
        char* ip = const_cast<char*>(p);
        char* op = buf;
        size_t ol = sizeof buf;
        const size_t r = iconv(c.cd, &ip, &left, &op, &ol);
        // Kept before the error check, because iconv may have converted valid characters ahead of
        // the one it stopped at.
        out += QString::fromUtf16(reinterpret_cast<const char16_t*>(buf), (op - buf) / 2);
        p = ip;
        // E2BIG only means that buf is full; the next round goes on from the advanced p and left.
        if (r == size_t(-1) && errno != E2BIG) {
            // An undefined or cut-off sequence: one "?" for its first byte.
            out += QLatin1Char('?');
            // A lone lead byte 0x82 at the end gives one "?" and takes left from 1 to 0, which
            // ends the loop.
            ++p;
            --left;
            c.reset();
        }
    }
    return out;
}

} // namespace platform
