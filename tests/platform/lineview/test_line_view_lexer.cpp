#include "platform/lineview/LineViewLexer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Styles `text` and returns one letter per byte: . text, n number, o operator, k keyword,
// 2 and 3 the further word lists, s string, c comment.
std::string styled(const LineViewLexer &lexer, const std::string &text, bool inComment = false,
                   bool *after = nullptr)
{
    std::string styles(text.size(), '\0');
    const bool state = lexer.style(text.data(), static_cast<qsizetype>(text.size()), inComment,
                                   reinterpret_cast<unsigned char *>(styles.data()));
    if (after)
        *after = state;
    static const char letters[] = ".nok23sc";
    for (char &s : styles)
        s = letters[static_cast<int>(s)];
    return styles;
}

LineViewLanguage language()
{
    LineViewLanguage lang;
    lang.keywords = QStringLiteral("error\nfail");
    lang.words2 = QStringLiteral("OK\nerror");
    lang.words3 = QStringLiteral("temp\n\n  ");
    lang.stringDelimiters = QStringLiteral("\"'");
    lang.commentStart = QStringLiteral("/*");
    lang.commentEnd = QStringLiteral("*/");
    return lang;
}

} // namespace

TEST(LineViewLexer, StylesTokensOfOneLine)
{
    const LineViewLexer lexer(language());
    struct Case { std::string text; std::string styles; };
    const Case cases[] = {
        // Keywords match in any case; the keyword list wins over the second list.
        {"Error ok TEMP x", "kkkkk.22.3333.."},
        {"errors", "......"},                     // whole words only
        {"a=12.5;", ".onnnno"},
        {"\"a'b\" 'x", "sssss.ss"},               // other delimiter inside; unterminated runs to the end
        {"'ab\nc'", "sss..s"},                  // a string ends at its line end
        {"x /* a \"q\" */ y", "..ccccccccccc.."},
        {"\xC9t\xE9 \xD7", "....."},             // Latin-1 letters make words; the sign is no operator
    };
    for (const Case &c : cases)
        EXPECT_EQ(styled(lexer, c.text), c.styles) << c.text;
}

TEST(LineViewLexer, BlockCommentCarriesAcrossLinesAndCalls)
{
    const LineViewLexer lexer(language());
    bool open = false;
    EXPECT_EQ(styled(lexer, "a /* b\n", false, &open), "..ccccc");
    EXPECT_TRUE(open);
    EXPECT_EQ(styled(lexer, "c */ fail", true, &open), "cccc.kkkk");
    EXPECT_FALSE(open);
}

TEST(LineViewLexer, EmptyLanguageStylesOnlyNumbersAndOperators)
{
    const LineViewLexer lexer{LineViewLanguage{}};
    EXPECT_EQ(styled(lexer, "error /* 7 */"), "......oo.n.oo");
}
