/*
 * Turns script text into a token list in one forward pass, keeping nothing between calls. The
 * character at i picks a branch, which consumes its characters and then emits a token, emits
 * nothing (blanks, comments, joined lines) or throws through fail. The order of the branches
 * matters: "&" and "." are tried as the start of a number before they can become symbols, and
 * two-character operators before single ones. Tokens enter the list through push, which also
 * records whether a blank came before them.
 */
#include "platform/script/ScriptLexer.h"

#include "platform/script/ScriptError.h"

namespace script {

namespace {

bool isIdentStart(QChar c) { return c.isLetter(); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

[[noreturn]] void fail(int number, int line, int column)
{
    throw ScriptException{number, scriptErrorDescription(number), {}, line, column};
}

} // namespace

std::vector<Token> ScriptLexer::tokenize(const QString &src)
{
    std::vector<Token> out;
    const int n = src.size();
    int i = 0, line = 1, lineStart = 0;
    bool space = false;
    // Hands the pending blank to the token and resets it, so spaceBefore describes just the gap
    // directly before that token.
    auto push = [&](Token t) { t.spaceBefore = space; space = false; out.push_back(std::move(t)); };

    while (i < n) {
        const QChar c = src[i];
        const SourcePos pos{line, i - lineStart};
        if (c == u' ' || c == u'\t' || c == QChar(0xA0)) { ++i; space = true; continue; }
        if (c == u'\r' || c == u'\n') {
            // CR LF is one line end; counted as two it would add a NewLine token and make later
            // line numbers too high.
            if (c == u'\r' && i + 1 < n && src[i + 1] == u'\n') ++i;
            ++i;
            Token t; t.kind = TokenKind::NewLine; t.pos = pos; push(t);
            ++line; lineStart = i;
            continue;
        }
        if (c == u'\'') {
            while (i < n && src[i] != u'\r' && src[i] != u'\n') ++i;
            continue;
        }
        if (c == u'_') {
            // Line continuation: "_" then only blanks up to the line end.
            int j = i + 1;
            while (j < n && (src[j] == u' ' || src[j] == u'\t')) ++j;
            if (j >= n || src[j] == u'\r' || src[j] == u'\n') {
                if (j < n && src[j] == u'\r' && j + 1 < n && src[j + 1] == u'\n') ++j;
                // No NewLine is pushed, which is what joins the lines. The join counts as a blank,
                // so a token after it does not look attached to the one before.
                i = j + 1; ++line; lineStart = i; space = true;
                continue;
            }
            fail(1032, pos.line, pos.column);
        }
        if (c == u':') { ++i; Token t; t.kind = TokenKind::Colon; t.pos = pos; push(t); continue; }
        if (c == u'"') {
            QString s;
            ++i;
            for (;;) {
                if (i >= n || src[i] == u'\r' || src[i] == u'\n') fail(1033, pos.line, pos.column);
                if (src[i] == u'"') {
                    // A doubled quote stands for one: "a""b" gives the text a"b.
                    if (i + 1 < n && src[i + 1] == u'"') { s += u'"'; i += 2; continue; }
                    ++i; break;
                }
                s += src[i++];
            }
            Token t; t.kind = TokenKind::String; t.pos = pos; t.text = s; push(t);
            continue;
        }
        if (c == u'#') {
            int j = i + 1;
            while (j < n && src[j] != u'#' && src[j] != u'\r' && src[j] != u'\n') ++j;
            if (j >= n || src[j] != u'#') fail(1002, pos.line, pos.column);
            Token t; t.kind = TokenKind::Date; t.pos = pos; t.text = src.mid(i + 1, j - i - 1).trimmed();
            push(t);
            i = j + 1;
            continue;
        }
        if (c == u'&' && i + 1 < n && (src[i + 1] == u'H' || src[i + 1] == u'h' || src[i + 1] == u'O'
                                       || src[i + 1] == u'o' || src[i + 1].isDigit())) {
            const bool hex = src[i + 1] == u'H' || src[i + 1] == u'h';
            // After a bare "&" the digits start at once and are octal, so &17 is 15; after H or O
            // they start one further on.
            int j = i + (src[i + 1].isDigit() ? 1 : 2);
            const int base = hex ? 16 : 8;
            quint64 v = 0;
            int digits = 0;
            while (j < n) {
                const int d = src[j].isDigit() ? src[j].unicode() - '0'
                            : (hex && src[j].toLower() >= u'a' && src[j].toLower() <= u'f')
                                ? src[j].toLower().unicode() - 'a' + 10 : -1;
                if (d < 0 || d >= base) break;
                v = v * base + d;
                // Checked after each digit, so v is below 2^32 before the next multiplication and
                // cannot wrap 64 bits, however long the literal.
                if (v > 0xFFFFFFFFull) fail(1031, pos.line, pos.column);
                ++digits; ++j;
            }
            if (!digits && !src[i + 1].isDigit()) {
                // No digit of the base follows: "&" and a name ("x" &hi).
                Token t; t.kind = TokenKind::Symbol; t.pos = pos; t.text = QStringLiteral("&"); push(t);
                ++i;
                continue;
            }
            if (!digits) fail(1031, pos.line, pos.column);
            bool longSuffix = false;
            if (j < n && src[j] == u'&') { ++j; longSuffix = true; }   // "&HFFFF&" is the Long 65535
            // Up to four digits' worth is a 16-bit pattern unless "&" follows; then the value
            // is typed as a decimal one is: Integer when it fits ("&HFFFFFFFF&" is -1).
            Token t; t.kind = TokenKind::Integer; t.pos = pos;
            // &H8000 goes through qint16 and gives -32768, while &H8000& gives 32768 and is marked
            // as Long.
            t.intValue = v <= 0xFFFF && !longSuffix ? qint16(quint16(v)) : qint32(quint32(v));
            t.isLong = t.intValue < -32768 || t.intValue > 32767;
            push(t);
            i = j;
            continue;
        }
        // A point directly after a name is member access, so a.5 does not start a number there;
        // with a blank between, or after another kind of token, .5 does.
        if (c.isDigit() || (c == u'.' && i + 1 < n && src[i + 1].isDigit()
                            && (out.empty() || space || out.back().kind != TokenKind::Identifier))) {
            int j = i;
            bool isFloat = false;
            while (j < n && src[j].isDigit()) ++j;
            if (j < n && src[j] == u'.') { isFloat = true; ++j; while (j < n && src[j].isDigit()) ++j; }
            if (j < n && (src[j] == u'e' || src[j] == u'E')) {
                int k = j + 1;
                if (k < n && (src[k] == u'+' || src[k] == u'-')) ++k;
                // Without a digit the exponent is not taken: j stays on the e, and the check below
                // rejects 1e or 1e+ with 1025.
                if (k < n && src[k].isDigit()) {
                    isFloat = true;
                    j = k;
                    while (j < n && src[j].isDigit()) ++j;
                }
            }
            if (j < n && isIdentStart(src[j])) fail(1025, line, j - lineStart);
            const QString digits = src.mid(i, j - i);
            Token t; t.pos = pos; t.text = digits;
            bool ok = false;
            if (!isFloat) {
                const qint64 v = digits.toLongLong(&ok);
                // Above the Long range, or beyond 64 bits, the literal becomes a Double: 40000 is
                // a Long, 2147483648 a Double.
                if (ok && v <= 2147483647) {
                    t.kind = TokenKind::Integer; t.intValue = v; t.isLong = v > 32767;
                } else {
                    ok = false;
                }
            }
            if (!ok) { t.kind = TokenKind::Double; t.doubleValue = digits.toDouble(); }
            push(t);
            i = j;
            continue;
        }
        if (isIdentStart(c)) {
            int j = i;
            while (j < n && isIdentChar(src[j])) ++j;
            Token t; t.kind = TokenKind::Identifier; t.pos = pos; t.text = src.mid(i, j - i);
            t.lower = t.text.toLower();
            // After a point, rem is a member name (obj.Rem) and not a comment. The whole word was
            // scanned first, so remark stays a name too.
            const bool afterPoint = !out.empty() && out.back().kind == TokenKind::Symbol && out.back().text == u".";
            if (t.lower == u"rem" && !afterPoint) {
                while (j < n && src[j] != u'\r' && src[j] != u'\n') ++j;
                i = j;
                continue;
            }
            push(t);
            i = j;
            continue;
        }
        if (c == u'[') {   // [any name]
            int j = i + 1;
            while (j < n && src[j] != u']' && src[j] != u'\r' && src[j] != u'\n') ++j;
            if (j >= n || src[j] != u']') fail(1010, pos.line, pos.column);
            // The brackets are dropped and the token looks like a plain name, but it skips the rem
            // test, so [rem] can be used as one.
            Token t; t.kind = TokenKind::Identifier; t.pos = pos; t.text = src.mid(i + 1, j - i - 1);
            t.lower = t.text.toLower();
            push(t);
            i = j + 1;
            continue;
        }
        // Tried before the single characters, else <= would come out as two tokens. Reversed
        // spellings are normalised, =< to <=, so later code meets one form of each.
        static const QString two[] = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                      QStringLiteral("=<"), QStringLiteral("=>"), QStringLiteral("><")};
        bool matched = false;
        for (const QString &op : two) {
            if (QStringView(src).mid(i, 2) == op) {
                Token t; t.kind = TokenKind::Symbol; t.pos = pos;
                t.text = op == u"=<" ? QStringLiteral("<=") : op == u"=>" ? QStringLiteral(">=")
                       : op == u"><" ? QStringLiteral("<>") : op;
                push(t);
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (QStringLiteral("+-*/\\^&=<>(),.").contains(c)) {
            Token t; t.kind = TokenKind::Symbol; t.pos = pos; t.text = QString(c); push(t);
            ++i;
            continue;
        }
        fail(1032, pos.line, pos.column);
    }
    // Added even when the source is empty or already ends in a line end, so the last statement is
    // closed before End.
    Token nl; nl.kind = TokenKind::NewLine; nl.pos = {line, i - lineStart}; push(nl);
    Token end; end.kind = TokenKind::End; end.pos = nl.pos; push(end);
    return out;
}

} // namespace script
