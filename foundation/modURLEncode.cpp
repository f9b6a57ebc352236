/*
 * Encodes through a 256-entry table of characters to keep, which the first URLEncode call fills,
 * so callers need no set-up of their own.
 */
#include "foundation/modURLEncode.h"

#include <array>

namespace {

std::array<bool, 256> keepTable{};
bool keepTableBuilt = false;

} // namespace

void InitURLEncodeTable()
{
    if (keepTableBuilt)
        return;
    for (int c = 0; c < 256; ++c)
        keepTable[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    keepTableBuilt = true;
}

QString URLEncode(const QString &text, bool dropBlanks)
{
    InitURLEncodeTable();
    static const char digits[] = "0123456789ABCDEF";
    QString result;
    // Three characters for each input character is the worst case, so the result never has to
    // grow.
    result.reserve(text.size() * 3);
    for (QChar ch : text) {
        // Characters outside the single-byte range become "?", as the code page has them not.
        const unsigned c = ch.unicode() < 256 ? ch.unicode() : unsigned('?');
        if (c == ' ' && dropBlanks)
            continue;
        if (keepTable[c]) {
            result += QChar(c);
        } else {
            // The high four bits give the first digit, the low four the second: "-" is 45, 45 >> 4
            // is 2 and 45 & 15 is 13, so "%2D".
            result += QLatin1Char('%');
            result += QLatin1Char(digits[c >> 4]);
            result += QLatin1Char(digits[c & 15]);
        }
    }
    return result;
}
