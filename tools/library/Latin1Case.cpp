/*
 * Maps letter case through two 256-entry tables, one per direction, each built the first time it
 * is asked for. Folding and searching read the small-letter table and leave characters above 255
 * alone, while upper() reads the capital table and hands characters above 255 to Qt.
 */
#include "tools/library/Latin1Case.h"

#include <array>

namespace latin1 {

namespace {

std::array<char16_t, 256> makeTable(bool toUpper)
{
    std::array<char16_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const QChar ch{char16_t(c)};
        const char16_t other = (toUpper ? ch.toUpper() : ch.toLower()).unicode();
        // A partner outside Latin-1 is refused: the capital of "ÿ" (255) is character 376, so 255
        // keeps 255.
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
    // Stopping at from makes a text of nothing but spaces come out empty.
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
    // Left uninitialized because the loop writes all text.size() characters.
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
    // A start equal to the size is allowed, so an empty needle is found at the very end.
    if (from < 0 || from > haystack.size())
        return -1;
    if (needle.isEmpty())
        return from;
    // Variables are replaced in every command sent: the table is looked up once, and a place
    // is looked at further only where its first character matches.
    const std::array<char16_t, 256> &t = table();
    const auto folded = [&t](QChar c) { return c.unicode() < 256 ? t[c.unicode()] : c.unicode(); };
    const char16_t first = folded(needle.front());
    // Negative when needle is the longer one (3 - 5 = -2), so the loop does not run.
    const qsizetype last = haystack.size() - needle.size();
    for (qsizetype at = from; at <= last; ++at) {
        if (folded(haystack[at]) != first)
            continue;
        qsizetype i = 1;
        while (i < needle.size() && folded(haystack[at + i]) == folded(needle[i]))
            ++i;
        if (i == needle.size())
            return at;
    }
    return -1;
}

} // namespace latin1
