#pragma once

#include "platform/script/ScriptAst.h"

#include <QString>
#include <vector>

namespace script {

enum class TokenKind { Identifier, Integer, Double, String, Date, Symbol, NewLine, Colon, End };

struct Token {
    TokenKind kind = TokenKind::End;
    SourcePos pos;
    QString text;      // as written (identifiers, symbols, string and date contents)
    QString lower;     // identifiers: lower case
    qint64 intValue = 0;
    bool isLong = false;   // Integer token that needs 32 bits
    double doubleValue = 0;
    bool spaceBefore = false;
};

// Splits VBScript source into tokens: line continuations joined, comments dropped,
// ":" and line ends kept as statement separators. Throws ScriptException on bad input.
class ScriptLexer
{
public:
    static std::vector<Token> tokenize(const QString &source);
};

} // namespace script
