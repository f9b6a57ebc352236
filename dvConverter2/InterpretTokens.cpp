/*
 * Turns notated text into bytes in one pass from left to right. Quoted characters are copied as
 * they are; outside quotes, delimiters and spaces are skipped and whatever else is met is read as
 * a number that yields one byte. The radix is settled before the digits are read, from a prefix or
 * by looking ahead for a suffix.
 */
#include "dvConverter2/ByteEngines.h"

#include <cstring>

namespace dvConverter2 {

namespace {

// Gives 0 for a character outside the radix, so a stray character still shifts the number by one
// place: decimal "1x3" reads as 103.
int digitValue(char c, int radix)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (radix == 16 && c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else if (radix == 16 && c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    return (v >= 0 && v < radix) ? v : 0; // anything else counts as a 0 digit
}

} // namespace

QByteArray InterpretTokens(const QByteArray &input, const QByteArray &delimiter)
{
    const qsizetype n = input.size();
    const char *in = input.constData();
    const qsizetype dn = delimiter.size();
    // An empty delimiter matches everywhere.
    auto delimiterAt = [&](qsizetype j) {
        return dn == 0 || (j + dn <= n && std::memcmp(in + j, delimiter.constData(), size_t(dn)) == 0);
    };
    auto matches = [&](qsizetype j, const char *text) {
        const qsizetype len = qsizetype(std::strlen(text));
        return j + len <= n && std::memcmp(in + j, text, size_t(len)) == 0;
    };

    QByteArray out;
    out.reserve(n);
    bool quoted = false;
    qsizetype t = 0;
    while (t < n) {
        const char c = in[t];
        if (quoted) {
            if (c == '\'') {
                // A doubled quote inside quotes stands for one quote character: 'It''s' gives
                // It's.
                if (t + 1 < n && in[t + 1] == '\'') {
                    out += '\'';
                    t += 2;
                } else {
                    quoted = false;
                    ++t;
                }
            } else {
                out += c;
                ++t;
            }
            continue;
        }
        if (c == '\'') {
            quoted = true;
            ++t;
            continue;
        }
        // With an empty delimiter this passes over each character outside quotes, so only quoted
        // text reaches the output.
        if (delimiterAt(t) || c == ' ') {
            ++t; // only one character, whatever the delimiter's length
            continue;
        }

        // An item: a number standing for one byte.
        qsizetype s = t;
        qsizetype end = n;
        int radix = 10;
        if (matches(s, "0x")) {
            radix = 16;
            s += 2;
        } else if (in[s] == '&' || in[s] == '$') {
            radix = 16;
            s += 1;
        } else if (in[s] == 'O' || in[s] == 'o') {
            radix = 8;
            s += 1;
        } else {
            for (qsizetype j = s; j < n; ++j) {
                const char d = in[j];
                if (d == '\'' || delimiterAt(j)) {
                    end = j;
                    break;
                }
                if (d == 'H' || d == 'h') {
                    radix = 16;
                    end = j;
                    break;
                }
                if (d == 'O' || d == 'o') {
                    radix = 8;
                    end = j;
                    break;
                }
                // B is also a hexadecimal digit, as in 1Bh, so it counts as the binary suffix only
                // where no H can follow it.
                if (j == n - 1 && (d == 'B' || d == 'b')) {
                    radix = 2;
                    end = j;
                    break;
                }
            }
        }
        quint32 value = 0;
        qsizetype j = s;
        for (; j < end; ++j) {
            const char d = in[j];
            if (d == '\'' || delimiterAt(j))
                break;
            if (d == ' ')
                continue;
            value = value * quint32(radix) + quint32(digitValue(d, radix));
        }
        // Only the low eight bits count: 321 gives 65, while 256 gives 0 and so the %NULL% text.
        // Wrapping of value at 2^32 does not change these bits.
        const quint8 byte = quint8(value & 0xFF);
        if (byte == 0)
            out += "%NULL%";
        else
            out += char(byte);
        // The suffix, delimiter or quote that ended the item is consumed with it.
        t = j + 1;
    }
    return out;
}

} // namespace dvConverter2
