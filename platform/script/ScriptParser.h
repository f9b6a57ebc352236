#pragma once

#include "platform/script/ScriptAst.h"
#include "platform/script/ScriptLexer.h"

namespace script {

// Recursive-descent parser for VBScript. Throws ScriptException (a compile error with
// its line and column) on the first fault; nothing of a faulty unit is kept.
class ScriptParser
{
public:
    static Program parseProgram(const QString &source);
    static ExprP parseExpression(const QString &source);

private:
    explicit ScriptParser(const QString &source);

    const Token &peek(int ahead = 0) const;
    const Token &next();
    bool isToken(TokenKind kind, const char *text, int ahead) const;
    bool acceptToken(TokenKind kind, const char *text);
    bool isKeyword(const char *kw, int ahead = 0) const;
    bool acceptKeyword(const char *kw);
    void expectKeyword(const char *kw, int error);
    bool isSymbol(const char *s, int ahead = 0) const;
    bool acceptSymbol(const char *s);
    void expectSymbol(const char *s, int error);
    bool atStatementEnd() const;
    // sub, function or property get/let/set at that token: a procedure starts.
    bool isProcedureStart(int ahead) const;
    void expectStatementEnd();
    void skipSeparators();
    [[noreturn]] void fail(int number) const;
    [[noreturn]] void failAt(int number, SourcePos pos) const;
    QString expectName(QString *lower);

    void parseTopLevel(Program &prog);
    ProcDeclP parseProcedure(bool isPublic, bool isDefault, bool inClass);
    ClassDeclP parseClass();
    Block parseBlock();
    bool atBlockEnd() const;
    StmtP parseStatement();
    StmtP parseSimpleStatement();
    StmtP parseIf(SourcePos pos);
    StmtP parseSelect(SourcePos pos);
    StmtP parseFor(SourcePos pos);
    StmtP parseDo(SourcePos pos);
    StmtP parseDim(SourcePos pos, StmtKind kind);
    StmtP parseConst(SourcePos pos, bool isPublic);
    StmtP parseAssignOrCall(SourcePos pos);
    void parseDimItems(std::vector<DimItem> &items, bool allowBounds);

    ExprP parseExpr();
    ExprP parseImp();
    ExprP parseEqv();
    ExprP parseXor();
    ExprP parseOr();
    ExprP parseAnd();
    ExprP parseNot();
    ExprP parseCompare();
    ExprP parseConcat();
    ExprP parseAdditive();
    ExprP parseMod();
    ExprP parseIntDiv();
    ExprP parseMultiplicative();
    ExprP parseNegation();
    ExprP parsePower();
    ExprP parsePostfix(ExprP base);
    // After ".": the member's name on object (null: the With object).
    ExprP parseMemberName(ExprP object);
    ExprP parsePrimary();
    void parseArguments(std::vector<ExprP> &args, const char *close);
    ExprP binary(BinaryOp op, ExprP l, ExprP r, SourcePos pos);
    struct LevelOp {
        const char *text;
        BinaryOp op;
        bool keyword = false;
    };
    // One precedence level: operands of the next level joined by these operators, left to right.
    ExprP parseLevel(ExprP (ScriptParser::*operand)(), std::initializer_list<LevelOp> ops);

    std::vector<Token> m_tokens;
    size_t m_index = 0;
    int m_loopDepth = 0;
    int m_forDepth = 0;
    ProcKind m_procKind = ProcKind::Sub;
    bool m_inProc = false;
    bool m_inClass = false;   // between Class and End Class
    Program *m_program = nullptr;   // a whole program: where procedures inside blocks go
    int m_lineIf = 0;   // inside a single-line If: Else ends a statement
    int m_depth = 0;    // nesting of statements and expressions being parsed
    struct DepthGuard {
        explicit DepthGuard(ScriptParser &p);
        ~DepthGuard() { --parser.m_depth; }
        ScriptParser &parser;
    };
    // Each link of a chain ("a + b + c", "a.b.c", "a(1)(2)") nests the tree one level
    // deeper, so it counts like a level of nesting until the chain is parsed.
    struct ChainGuard {
        explicit ChainGuard(ScriptParser &p) : parser(p) {}
        ~ChainGuard() { parser.m_depth -= links; }
        void link();
        ScriptParser &parser;
        int links = 0;
    };
};

} // namespace script
