/*
 * Gives each byte of Latin-1 text a style. The constructor folds the language's word lists to
 * lower case and puts them into one hash map, next to a 256-entry table of string delimiters and
 * the two comment marks. Scanning then goes once from left to right and decides at the start of
 * each token: comment, string, word or number, or else a single byte. Loading and looking up words
 * fold case through the same table, so both sides agree.
 */
#include "platform/lineview/LineViewLexer.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

struct ByteClasses
{
    std::array<bool, 256> word{};
    std::array<bool, 256> op{};
    std::array<unsigned char, 256> lower{};

    ByteClasses()
    {
        for (int c = 0; c < 256; ++c) {
            const bool asciiAlnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')
                                    || (c >= 'a' && c <= 'z');
            // 0xD7 and 0xF7 are the multiplication and division signs amid the letters; 0xAA, 0xB5
            // and 0xBA are letters outside that range.
            const bool latinLetter = (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0xAA
                                     || c == 0xB5 || c == 0xBA;
            word[c] = asciiAlnum || c == '_' || latinLetter;
            op[c] = c > 32 && c < 127 && !word[c];
            // Upper and lower case lie 32 apart: 'A' 65 becomes 97, 0xC0 becomes 0xE0. 0xDF has no
            // partner in Latin-1 and stays.
            lower[c] = static_cast<unsigned char>(
                ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) ? c + 32 : c);
        }
    }
};

const ByteClasses &classes()
{
    static const ByteClasses table;
    return table;
}

bool startsWith(const char *text, qsizetype at, qsizetype length, const std::string &what)
{
    const auto n = static_cast<qsizetype>(what.size());
    // The length test comes before memcmp so that nothing past the text is read; an empty mark
    // matches nowhere.
    return n > 0 && at + n <= length && std::memcmp(text + at, what.data(), what.size()) == 0;
}

} // namespace

LineViewLexer::LineViewLexer(const LineViewLanguage &language)
{
    // Earlier lists win when a word is in more than one.
    addWords(language.keywords, Keyword);
    addWords(language.words2, Word2);
    addWords(language.words3, Word3);
    for (QChar c : language.stringDelimiters) {
        // Strings stop at a line end, so it cannot delimit one; codes above 255 have no slot in
        // the table.
        if (c.unicode() < 256 && c != u'\n' && c != u'\r')
            m_stringDelimiter[c.unicode()] = true;
    }
    m_commentStart = language.commentStart.toLatin1().toStdString();
    m_commentEnd = language.commentEnd.toLatin1().toStdString();
    if (m_commentEnd.empty())
        m_commentStart.clear(); // a comment that cannot end colours nothing
}

void LineViewLexer::addWords(const QString &list, Style style)
{
    const auto &lower = classes().lower;
    for (const QString &entry : list.split(u'\n')) {
        QByteArray word = entry.trimmed().toLatin1();
        if (word.isEmpty())
            continue;
        for (char &c : word)
            c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
        // emplace keeps an existing entry, which is what lets the earlier list win.
        if (m_words.emplace(word.toStdString(), style).second) {
            if (m_shortestWord == 0 || word.size() < m_shortestWord)
                m_shortestWord = word.size();
            m_longestWord = std::max(m_longestWord, word.size());
        }
    }
}

LineViewLexer::Style LineViewLexer::wordStyle(const char *word, qsizetype length) const
{
    // Saves building a key: with "if" and "while" listed, a 6-byte word is Text at once.
    if (m_words.empty() || length < m_shortestWord || length > m_longestWord)
        return Text;
    const auto &lower = classes().lower;
    std::string key(static_cast<size_t>(length), '\0');
    for (qsizetype i = 0; i < length; ++i)
        key[static_cast<size_t>(i)] = static_cast<char>(lower[static_cast<unsigned char>(word[i])]);
    const auto it = m_words.find(key);
    return it == m_words.end() ? Text : it->second;
}

bool LineViewLexer::style(const char *text, qsizetype length, bool inComment,
                          unsigned char *styles) const
{
    const ByteClasses &cls = classes();
    const bool comments = !m_commentStart.empty();
    qsizetype i = 0;
    while (i < length) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (inComment) {
            if (startsWith(text, i, length, m_commentEnd)) {
                const auto n = static_cast<qsizetype>(m_commentEnd.size());
                std::memset(styles + i, Comment, static_cast<size_t>(n));
                i += n;
                inComment = false;
            } else {
                styles[i++] = Comment;
            }
            continue;
        }
        // Comes before the string test, so a comment mark wins over a delimiter that is its first
        // character. Within a string the mark is not looked for.
        if (comments && startsWith(text, i, length, m_commentStart)) {
            const auto n = static_cast<qsizetype>(m_commentStart.size());
            std::memset(styles + i, Comment, static_cast<size_t>(n));
            i += n;
            inComment = true;
            continue;
        }
        if (m_stringDelimiter[c]) {
            // A string runs to the same delimiter or to the end of its line.
            styles[i++] = String;
            // The line end itself is left to the outer loop. There is no escape character, and a
            // doubled delimiter closes one string and opens the next.
            while (i < length && text[i] != '\n' && text[i] != '\r') {
                const bool closes = static_cast<unsigned char>(text[i]) == c;
                styles[i++] = String;
                if (closes)
                    break;
            }
            continue;
        }
        if (cls.word[c]) {
            const qsizetype start = i;
            // Dots join only a run that began with a digit: 3.14 is one Number of four bytes,
            // while a.b is a word, an Operator and a word.
            while (i < length && (cls.word[static_cast<unsigned char>(text[i])]
                                  || (c >= '0' && c <= '9' && text[i] == '.')))
                ++i;
            const Style s = (c >= '0' && c <= '9') ? Number : wordStyle(text + start, i - start);
            std::memset(styles + start, s, static_cast<size_t>(i - start));
            continue;
        }
        styles[i++] = cls.op[c] ? Operator : Text;
    }
    return inComment;
}
