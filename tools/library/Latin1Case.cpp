#include "tools/library/Latin1Case.h"

#include <algorithm>
#include <array>

namespace latin1 {

namespace {

std::array<char16_t, 256> makeTable()
{
    std::array<char16_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const char16_t lower = QChar(char16_t(c)).toLower().unicode();
        table[c] = lower < 256 ? lower : char16_t(c);
    }
    return table;
}

const std::array<char16_t, 256> &table()
{
    static const std::array<char16_t, 256> t = makeTable();
    return t;
}

} // namespace

QChar fold(QChar c)
{
    return c.unicode() < 256 ? QChar(table()[c.unicode()]) : c;
}

QString folded(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (QChar c : text)
        *to++ = fold(c);
    return out;
}

qsizetype indexOfIgnoringCase(QStringView haystack, QStringView needle, qsizetype from)
{
    if (from < 0 || from > haystack.size())
        return -1;
    if (needle.isEmpty())
        return from;
    const auto same = [](QChar a, QChar b) { return fold(a) == fold(b); };
    const auto it = std::search(haystack.begin() + from, haystack.end(), needle.begin(), needle.end(), same);
    return it == haystack.end() ? -1 : it - haystack.begin();
}

} // namespace latin1
