#include "tools/library/Latin1Case.h"

#include <algorithm>
#include <array>

namespace latin1 {

namespace {

std::array<char16_t, 256> makeTable(bool toUpper)
{
    std::array<char16_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const QChar ch{char16_t(c)};
        const char16_t other = (toUpper ? ch.toUpper() : ch.toLower()).unicode();
        table[c] = other < 256 ? other : char16_t(c);
    }
    return table;
}

const std::array<char16_t, 256> &table()
{
    static const std::array<char16_t, 256> t = makeTable(false);
    return t;
}

const std::array<char16_t, 256> &upperTable()
{
    static const std::array<char16_t, 256> t = makeTable(true);
    return t;
}

} // namespace

QString trimBlanks(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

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

QString upper(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (QChar c : text)
        *to++ = c.unicode() < 256 ? QChar(upperTable()[c.unicode()]) : c.toUpper();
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
