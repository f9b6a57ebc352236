/*
 * Turns JScript constructs that a standard JavaScript engine reads otherwise into calls of
 * helpers: an assignment to a call such as obj.Item(1) = 2, typeof, and the code given to eval.
 * The lexer splits the source into tokens that know their offsets and partner brackets. The
 * rewriter then walks those tokens by index, notes replacement and appended texts for them, and
 * joins the result in one pass. Both work on a reference to the same source string, which has to
 * outlive them. The inserted names __zelmorPut, __zelmorTypeof and __zelmorSource must be defined
 * where the result runs.
 */
#include "platform/script/jscript/JsSourceRewriter.h"

#include <QSet>

#include <vector>

namespace script {

namespace {

enum class Kind { Ident, Number, String, Template, Regex, Punct };

// A piece of the source as offsets, end being one past the last character. White space and
// comments get no token; they survive as the gaps between one token's end and the next one's
// start.
struct Token
{
    Kind kind;
    int start, end;
    bool lineBefore;     // a line break between this token and the one before
    bool opensExpression; // a template part ending in "${": an expression follows
    int match;           // the other bracket of ( ) [ ] { }, -1 otherwise
};

bool isLineTerminator(QChar c)
{
    return c == u'\n' || c == u'\r' || c.unicode() == 0x2028 || c.unicode() == 0x2029;
}

bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'\\' || c.unicode() == 0x200C
           || c.unicode() == 0x200D || c.isMark();
}

const QSet<QString> &keywords()
{
    // The set also holds words that are reserved only in some places, such as "of" and "async", so
    // a call like async(1) = 2 is left alone. "this" is in it as well, which is why places that
    // accept it as a value ask for it separately.
    static const QSet<QString> words = {
        QStringLiteral("break"),     QStringLiteral("case"),       QStringLiteral("catch"),  QStringLiteral("class"),
        QStringLiteral("const"),     QStringLiteral("continue"),   QStringLiteral("debugger"), QStringLiteral("default"),
        QStringLiteral("delete"),    QStringLiteral("do"),         QStringLiteral("else"),   QStringLiteral("export"),
        QStringLiteral("extends"),   QStringLiteral("finally"),    QStringLiteral("for"),    QStringLiteral("function"),
        QStringLiteral("if"),        QStringLiteral("import"),     QStringLiteral("in"),     QStringLiteral("instanceof"),
        QStringLiteral("new"),       QStringLiteral("return"),     QStringLiteral("super"),  QStringLiteral("switch"),
        QStringLiteral("this"),      QStringLiteral("throw"),      QStringLiteral("try"),    QStringLiteral("typeof"),
        QStringLiteral("var"),       QStringLiteral("void"),       QStringLiteral("while"),  QStringLiteral("with"),
        QStringLiteral("yield"),     QStringLiteral("let"),        QStringLiteral("static"), QStringLiteral("enum"),
        QStringLiteral("await"),     QStringLiteral("null"),       QStringLiteral("true"),   QStringLiteral("false"),
        QStringLiteral("of"),        QStringLiteral("async"),
    };
    return words;
}

// Words after which a "/" starts a regular expression literal.
const QSet<QString> &regexAfterWords()
{
    static const QSet<QString> words = {
        QStringLiteral("return"), QStringLiteral("typeof"), QStringLiteral("instanceof"), QStringLiteral("in"),
        QStringLiteral("of"),     QStringLiteral("new"),    QStringLiteral("delete"),     QStringLiteral("void"),
        QStringLiteral("throw"),  QStringLiteral("case"),   QStringLiteral("do"),         QStringLiteral("else"),
        QStringLiteral("yield"),  QStringLiteral("await"),
    };
    return words;
}

// Longer operators come before shorter ones because the first match wins: with ">>" ahead of
// ">>>=", the latter would be split. Single characters are not listed; they are what remains when
// nothing here fits.
const char *const punctuators[] = {
    ">>>=", "...", "===", "!==", "**=", "<<=", ">>=", ">>>", "&&=", "||=", "?\?=", "=>", "==", "!=", "<=", ">=",
    "&&",   "||",  "?\?", "?.",  "++",  "--",  "+=",  "-=",  "*=",  "/=",  "%=",  "&=", "|=", "^=", "**", "<<", ">>",
};

const QSet<QString> &assignmentOperators()
{
    // Comparisons and "=>" are left out on purpose: f(1) == 2 has to remain an ordinary call.
    static const QSet<QString> ops = {
        QStringLiteral("="),   QStringLiteral("+="),  QStringLiteral("-="),  QStringLiteral("*="),
        QStringLiteral("/="),  QStringLiteral("%="),  QStringLiteral("**="), QStringLiteral("<<="),
        QStringLiteral(">>="), QStringLiteral(">>>="), QStringLiteral("&="), QStringLiteral("|="),
        QStringLiteral("^="),  QStringLiteral("&&="), QStringLiteral("||="), QStringLiteral("?\?="),
    };
    return ops;
}

// Made for one pass: run() moves p forward to the end and fills tokens. The tokens are of use only
// when run() returned true, since before that some brackets may still have no partner.
class Lexer
{
public:
    explicit Lexer(const QString &source) : s(source) {}

    // false when the code cannot be split into tokens (an unterminated string, comment or
    // literal, unbalanced brackets): it is then left as it is.
    bool run()
    {
        const int n = int(s.size());
        while (true) {
            skipSpace();
            if (p >= n) break;
            // The order of the tests matters. A digit would also pass as an identifier part, and a
            // "}" has to be compared with the open substitutions before it may count as an
            // ordinary bracket.
            const QChar c = s[p];
            if (c == u'"' || c == u'\'') {
                if (!string(c)) return false;
            } else if (c == u'`') {
                ++p;
                if (!templatePart(p - 1)) return false;
            } else if (c.isDigit() || (c == u'.' && p + 1 < n && s[p + 1].isDigit())) {
                number();
            } else if (isIdentifierPart(c)) {
                const int start = p;
                while (p < n && isIdentifierPart(s[p])) p += s[p] == u'\\' ? 2 : 1;
                push(Kind::Ident, start);
            } else if (c == u'/' && regexAllowed()) {
                if (!regex()) return false;
            } else if (c == u'}' && !substitutions.empty() && int(open.size()) == substitutions.back()) {
                // The end of a template literal's ${...}: the literal goes on.
                substitutions.pop_back();
                ++p;
                if (!templatePart(p - 1)) return false;
            } else {
                if (!punctuator()) return false;
            }
        }
        // Anything left on either stack is a bracket or a ${ that was not closed.
        return open.empty() && substitutions.empty();
    }

    std::vector<Token> tokens;

private:
    void push(Kind kind, int start, bool opensExpression = false)
    {
        // The token ends at p, so callers move p past it before they push. The line break flag
        // belongs to this token and starts afresh for the next.
        tokens.push_back(Token{kind, start, p, lineBefore, opensExpression, -1});
        lineBefore = false;
    }

    void skipSpace()
    {
        const int n = int(s.size());
        while (p < n) {
            const QChar c = s[p];
            if (isLineTerminator(c)) {
                lineBefore = true;
                ++p;
            } else if (c.isSpace() || c.unicode() == 0xFEFF) {
                ++p;
            } else if (c == u'/' && p + 1 < n && s[p + 1] == u'/') {
                while (p < n && !isLineTerminator(s[p])) ++p;
            } else if (c == u'/' && p + 1 < n && s[p + 1] == u'*') {
                const qsizetype close = s.indexOf(QStringLiteral("*/"), p + 2);
                const int stop = close < 0 ? n : int(close) + 2;
                // A line break inside a block comment counts like one outside it, as the language
                // has it for automatic semicolons.
                for (int i = p; i < stop; ++i)
                    if (isLineTerminator(s[i])) lineBefore = true;
                p = stop;
            } else {
                break;
            }
        }
    }

    bool string(QChar quote)
    {
        const int start = p++;
        const int n = int(s.size());
        while (p < n && s[p] != quote) {
            // Skips the character after the backslash, so an escaped quote does not end the
            // string.
            if (s[p] == u'\\') ++p;
            else if (isLineTerminator(s[p])) return false;
            ++p;
        }
        if (p >= n) return false;
        ++p;
        push(Kind::String, start);
        return true;
    }

    // From after "`" or the "}" that ends a substitution to the closing "`" or the next "${".
    bool templatePart(int start)
    {
        const int n = int(s.size());
        while (p < n) {
            const QChar c = s[p];
            if (c == u'\\') {
                p += 2;
            } else if (c == u'`') {
                ++p;
                push(Kind::Template, start);
                return true;
            } else if (c == u'$' && p + 1 < n && s[p + 1] == u'{') {
                p += 2;
                push(Kind::Template, start, true);
                // Remembers the bracket depth outside the substitution, to tell its "}" from inner
                // ones. In `${ {a:1} }` the depth noted is 0; the inner "{" raises it to 1, so the
                // first "}" closes that bracket, and the second, met at depth 0, resumes the
                // literal.
                substitutions.push_back(int(open.size()));
                return true;
            } else {
                ++p;
            }
        }
        return false;
    }

    void number()
    {
        const int start = p;
        const int n = int(s.size());
        while (p < n) {
            const QChar c = s[p];
            // Letters are taken along with the digits, which covers 0x1F and exponents without
            // checking the format. A sign belongs to the number only after an exponent: 1e+5 is
            // one token, while 0xE+1 is three, as the E there is a hexadecimal digit.
            if (c.isLetterOrNumber() || c == u'.' || c == u'_') {
                ++p;
            } else if ((c == u'+' || c == u'-') && (s[p - 1] == u'e' || s[p - 1] == u'E')
                       && !(s[start] == u'0' && start + 1 < n && (s[start + 1] == u'x' || s[start + 1] == u'X'))) {
                ++p;
            } else {
                break;
            }
        }
        push(Kind::Number, start);
    }

    bool regexAllowed() const
    {
        // Decides by the preceding token alone: after something that ends a value, as in a / b,
        // the slash divides; after an operator or a word like return, a literal begins. At the
        // start of the code there is nothing to divide.
        if (tokens.empty()) return true;
        const Token &t = tokens.back();
        switch (t.kind) {
        case Kind::Ident: return regexAfterWords().contains(s.mid(t.start, t.end - t.start));
        case Kind::Number:
        case Kind::String:
        case Kind::Regex: return false;
        // A template part that opens ${ awaits an expression, whereas a finished template is a
        // value.
        case Kind::Template: return t.opensExpression;
        case Kind::Punct: {
            const QChar c = s[t.start];
            return !(t.end - t.start == 1 && (c == u')' || c == u']'));
        }
        }
        return true;
    }

    bool regex()
    {
        const int start = p++;
        const int n = int(s.size());
        bool inClass = false;
        while (p < n) {
            const QChar c = s[p];
            if (isLineTerminator(c)) return false;
            if (c == u'\\') {
                p += 2;
                continue;
            }
            // Inside [ ] a slash is an ordinary character, so /[/]/ ends at its last slash.
            if (c == u'[') inClass = true;
            else if (c == u']') inClass = false;
            else if (c == u'/' && !inClass) break;
            ++p;
        }
        if (p >= n) return false;
        ++p;
        while (p < n && isIdentifierPart(s[p])) ++p;
        push(Kind::Regex, start);
        return true;
    }

    bool punctuator()
    {
        const int start = p;
        int length = 1;
        for (const char *op : punctuators) {
            const QLatin1String text(op);
            if (QStringView(s).mid(p).startsWith(text)) {
                length = int(text.size());
                break;
            }
        }
        // "?." before a digit is "?" and a number.
        if (length == 2 && s[p] == u'?' && s[p + 1] == u'.' && p + 2 < s.size() && s[p + 2].isDigit()) length = 1;
        p += length;
        push(Kind::Punct, start);
        // Only one-character tokens can be brackets. Partners are linked in both directions by
        // token index, which lets the rewriter jump from ")" to "(" and back without counting.
        if (length == 1) {
            const QChar c = s[start];
            if (c == u'(' || c == u'[' || c == u'{') {
                open.push_back(int(tokens.size()) - 1);
            } else if (c == u')' || c == u']' || c == u'}') {
                if (open.empty()) return false;
                const int o = open.back();
                open.pop_back();
                const QChar oc = s[tokens[size_t(o)].start];
                if ((c == u')' && oc != u'(') || (c == u']' && oc != u'[') || (c == u'}' && oc != u'{')) return false;
                tokens[size_t(o)].match = int(tokens.size()) - 1;
                tokens.back().match = o;
            }
        }
        return true;
    }

    const QString &s;
    int p = 0;
    bool lineBefore = false;
    std::vector<int> open;          // the open brackets, as token indexes
    std::vector<int> substitutions; // open.size() at each template ${
};

// The tokens are not changed while edits are collected, so indexes and text() refer to the source
// throughout, also for nested constructs.
class Rewriter
{
public:
    Rewriter(const QString &source, std::vector<Token> tokens)
        : s(source), t(std::move(tokens)), replace(t.size()), replaced(t.size(), false), append(t.size())
    {}

    QString run()
    {
        bool any = false;
        for (int i = 0; i < int(t.size()); ++i) {
            if (isPunct(i, ")")) any |= put(i);
            else if (isWord(i, "typeof")) any |= typeOf(i);
            else if (isWord(i, "eval")) any |= evalCall(i);
        }
        if (!any) return s;
        QString out;
        out.reserve(s.size() + s.size() / 8);
        int at = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            // Copies the gap before the token, comments and line breaks included. The inserted
            // texts contain no line break, so a line number in the result is the same as in the
            // source.
            out += QStringView(s).mid(at, t[i].start - at);
            if (replaced[i]) out += replace[i];
            else out += QStringView(s).mid(t[i].start, t[i].end - t[i].start);
            out += append[i];
            at = t[i].end;
        }
        out += QStringView(s).mid(at);
        return out;
    }

private:
    QStringView text(int i) const { return QStringView(s).mid(t[size_t(i)].start, t[size_t(i)].end - t[size_t(i)].start); }
    // An index outside the tokens gives false, so callers may ask about i - 1 and i + 1 at either
    // end. The kind is compared too: a string literal containing a bracket is no match.
    bool isPunct(int i, const char *p) const
    {
        return i >= 0 && i < int(t.size()) && t[size_t(i)].kind == Kind::Punct && text(i) == QLatin1String(p);
    }
    bool isWord(int i, const char *w) const
    {
        return i >= 0 && i < int(t.size()) && t[size_t(i)].kind == Kind::Ident && text(i) == QLatin1String(w);
    }
    // A name a value can be read from: an identifier that is no reserved word.
    bool isName(int i) const
    {
        return i >= 0 && i < int(t.size()) && t[size_t(i)].kind == Kind::Ident && !keywords().contains(text(i).toString());
    }
    // A second set() on a token overwrites the first, whereas texts in append add up. In typeof
    // eval(x) the same ")" receives one closing bracket from typeOf and one from evalCall.
    void set(int i, const QString &text)
    {
        replace[size_t(i)] = text;
        replaced[size_t(i)] = true;
    }

    // X(args) = v at the ")" of the call.
    bool put(int close)
    {
        const int next = close + 1;
        if (next >= int(t.size()) || t[size_t(next)].kind != Kind::Punct) return false;
        const QString op = text(next).toString();
        const bool assigns = assignmentOperators().contains(op);
        // A ++ on a new line belongs to what follows it, by the language's semicolon rule: f(1),
        // line break, ++x increments x. An "=" on a new line still assigns to the call.
        const bool steps = (op == u"++" || op == u"--") && !t[size_t(next)].lineBefore;
        if (!assigns && !steps) return false;
        const int open = t[size_t(close)].match;
        const int callee = open - 1;
        if (open < 0 || callee < 0) return false;
        const bool noArguments = open + 1 == close;
        const Token &c = t[size_t(callee)];
        // Any identifier will do after a dot, reserved words included. obj.Item(1) = 2 becomes
        // obj[__zelmorPut]("Item",1).value = 2; without arguments the "(" is dropped, giving
        // obj[__zelmorPut]("Item").value = 2.
        if (c.kind == Kind::Ident && isPunct(callee - 1, ".")) {
            // obj.Name(args) -> obj[__zelmorPut]("Name", args)
            set(callee - 1, QStringLiteral("[__zelmorPut]("));
            set(callee, u'"' + text(callee).toString() + u'"');
            set(open, noArguments ? QString() : QStringLiteral(","));
        } else if (c.kind == Kind::Punct && text(callee) == u"]") {
            // obj[key](args) -> obj[__zelmorPut]((key), args), when [ ] reads a member
            const int bracket = c.match;
            if (bracket < 1) return false;
            // Without a value before it, the "[" begins an array literal. The brackets put around
            // the key keep a comma expression together as one argument: o[a, b](1) = 2 becomes
            // o[__zelmorPut]((a, b),1).value = 2.
            const int before = bracket - 1;
            if (!(isName(before) || isWord(before, "this") || isPunct(before, ")") || isPunct(before, "]"))) return false;
            set(bracket, QStringLiteral("[__zelmorPut](("));
            set(callee, QStringLiteral(")"));
            set(open, noArguments ? QString() : QStringLiteral(","));
        } else if (isName(callee)
                   || (c.kind == Kind::Punct && text(callee) == u")" && c.match >= 0
                       && !isControlHead(c.match - 1))) {
            // f(args), (expr)(args), f(1)(args): the default member
            if (isPunct(callee - 1, "?.")) return false;
            set(open, noArguments ? QStringLiteral("[__zelmorPut](\"\"") : QStringLiteral("[__zelmorPut](\"\","));
        } else {
            // Reached for plain parentheses such as x = (a) = 1, where no callee precedes the "(".
            return false;
        }
        // A property is a valid target for every operator accepted above, so += and ++ read and
        // write through it without further rewriting.
        append[size_t(close)] += QStringLiteral(".value");
        return true;
    }

    // eval(code) -> eval(__zelmorSource(code)): the code it runs is rewritten as well, and
    // the call stays a direct eval (it sees the caller's variables).
    bool evalCall(int at)
    {
        // A member called eval, or a function being declared under that name, is not the global
        // eval.
        if (isPunct(at - 1, ".") || isPunct(at - 1, "?.") || isWord(at - 1, "function")) return false;
        const int open = at + 1;
        if (!isPunct(open, "(")) return false;
        const int close = t[size_t(open)].match;
        if (close <= open + 1 || replaced[size_t(open)]) return false;   // eval() has nothing to rewrite
        set(open, QStringLiteral("(__zelmorSource("));
        append[size_t(close)] += u')';
        return true;
    }

    // "if (c) (a) = 1" assigns to a, it calls nothing.
    bool isControlHead(int i) const
    {
        for (const char *w : {"if", "while", "for", "switch", "catch", "with", "function"})
            if (isWord(i, w)) return true;
        return false;
    }

    // The last token of the member chain that starts with the primary ending at i; -1 when
    // the chain has something the rewrite does not take (a tagged template).
    int chainEnd(int i) const
    {
        // Jumps over arguments and subscripts by their partner bracket. For a.b(1).c + 1, starting
        // at a, the end moves to b, then to ")", then to c, and stops before the "+".
        while (i + 1 < int(t.size())) {
            const int n = i + 1;
            const Token &k = t[size_t(n)];
            if ((isPunct(n, ".") || isPunct(n, "?.")) && n + 1 < int(t.size()) && t[size_t(n + 1)].kind == Kind::Ident) {
                i = n + 1;
            } else if (isPunct(n, "?.") && (isPunct(n + 1, "(") || isPunct(n + 1, "["))) {
                i = t[size_t(n + 1)].match;
            } else if (isPunct(n, "(") || isPunct(n, "[")) {
                i = k.match;
            } else if (k.kind == Kind::Template) {
                return -1;
            } else {
                break;
            }
            if (i < 0) return -1;
        }
        return i;
    }

    // Operands other than names, this, bracketed expressions and new X, for instance literals,
    // keep the built-in typeof.
    bool typeOf(int at)
    {
        if (isPunct(at - 1, ".") || isPunct(at - 1, "?.")) return false;   // obj.typeof
        const int k = at + 1;
        QString name;   // a bare name: typeof undeclared is "undefined", never an error
        int end = -1;
        // typeof (x) counts as a bare name only if nothing follows the bracket; typeof (x).y goes
        // to the bracket branch below and is wrapped as a whole chain.
        if (isPunct(k, "(") && (isName(k + 1)) && t[size_t(k)].match == k + 2 && chainEnd(k + 2) == k + 2) {
            name = text(k + 1).toString();
            end = k + 2;
        } else if (isName(k) || isWord(k, "this")) {
            end = chainEnd(k);
            if (end == k && !isWord(k, "this")) name = text(k).toString();
        } else if (isPunct(k, "(")) {
            end = chainEnd(t[size_t(k)].match);
        } else if (isWord(k, "new") && isName(k + 1)) {
            end = chainEnd(k + 1);   // typeof new X(args): the new object
        }
        if (end < 0) return false;
        // The operand would be x++ here, and closing the helper call before the ++ would leave an
        // increment of a call result.
        if ((isPunct(end + 1, "++") || isPunct(end + 1, "--")) && !t[size_t(end + 1)].lineBefore) return false;
        if (!name.isEmpty())
            set(at, QStringLiteral("(typeof %1 === \"function\" ? __zelmorTypeof(%1) : typeof").arg(name));
        else
            set(at, QStringLiteral("__zelmorTypeof("));
        // Closes what the replacement of typeof opened. typeof a.b becomes __zelmorTypeof( a.b),
        // and typeof x becomes (typeof x === "function" ? __zelmorTypeof(x) : typeof x), which
        // evaluates x only once it is known to exist.
        append[size_t(end)] += u')';
        return true;
    }

    const QString &s;
    std::vector<Token> t;
    std::vector<QString> replace;
    std::vector<bool> replaced;
    std::vector<QString> append;
};

} // namespace

// Returns the code unchanged if it cannot be split or has nothing to rewrite, so there is no
// failure to handle. Apply it once to a piece of code: a second pass would wrap typeof and eval
// again.
QString rewriteJScriptSource(const QString &code)
{
    // Nothing to do in most code: no "typeof" and no call before an assignment (nor eval).
    if (!code.contains(QLatin1String("typeof")) && !code.contains(u')')) return code;
    Lexer lexer(code);
    if (!lexer.run()) return code;
    return Rewriter(code, std::move(lexer.tokens)).run();
}

} // namespace script
