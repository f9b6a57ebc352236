#pragma once

#include "platform/lineview/LineViewLanguage.h"

#include <QtGlobal>

#include <array>
#include <string>
#include <unordered_map>

// Styles the bytes of the line view by a registered language. Works line by line: the
// only state that crosses a line end is an open block comment.
class LineViewLexer
{
public:
    enum Style : unsigned char {
        Text = 0,
        Number,
        Operator,
        Keyword,
        Word2,
        Word3,
        String,
        Comment,
        StyleCount
    };

    LineViewLexer() = default;
    explicit LineViewLexer(const LineViewLanguage &language);

    // Writes one style per byte of `text` into `styles`. `inComment` is the state before
    // the first byte, which must start a line; returns the state after the last byte.
    bool style(const char *text, qsizetype length, bool inComment, unsigned char *styles) const;

private:
    void addWords(const QString &list, Style style);
    Style wordStyle(const char *word, qsizetype length) const;

    std::unordered_map<std::string, Style> m_words; // lower-case Latin-1
    std::array<bool, 256> m_stringDelimiter{};
    std::string m_commentStart;
    std::string m_commentEnd;
    qsizetype m_shortestWord = 0;
    qsizetype m_longestWord = 0;
};
