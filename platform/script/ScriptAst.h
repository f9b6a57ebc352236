#pragma once

// Syntax tree of a VBScript program, as the parser builds it and the compiler reads it.
// Names are kept twice: as written (for messages) and in lower case (for look-up).

#include <QString>

#include <memory>
#include <vector>

namespace script {

struct SourcePos {
    int line = 0;     // 1-based
    int column = 0;   // 0-based
};

enum class BinaryOp {
    Pow, Mul, Div, IntDiv, Mod, Add, Sub, Concat,
    Eq, Ne, Lt, Gt, Le, Ge, Is,
    And, Or, Xor, Eqv, Imp
};

enum class ExprKind {
    Literal,   // number, string, date, True/False/Empty/Null/Nothing
    Name,      // a bare name
    Member,    // object.name (object null: the With object)
    Call,      // callee(args): call or index
    Unary,     // Not or negation (op: Sub for negation, Xor unused)
    Binary,
    Paren,     // (expr): kept so that a parenthesised argument goes by value
    New,       // New ClassName
    Me
};

enum class LiteralKind { Integer, Long, Double, String, Date, True, False, Empty, Null, Nothing };

struct Expr;
using ExprP = std::unique_ptr<Expr>;

struct Expr {
    ExprKind kind;
    SourcePos pos;
    // Literal
    LiteralKind literalKind = LiteralKind::Empty;
    qint64 intValue = 0;
    double doubleValue = 0;
    QString text;          // string literal, date text, name as written
    QString lower;         // name in lower case
    // Unary / Binary
    BinaryOp op = BinaryOp::Add;
    bool negate = false;   // Unary: true for "-", false for "Not"
    ExprP left, right;     // Member/Call: left is the object/callee
    std::vector<ExprP> args;
    bool hasParens = false; // Call: written with "()", even when empty

    Expr(ExprKind k, SourcePos p) : kind(k), pos(p) {}
};

enum class StmtKind {
    Assign, SetAssign, CallStmt, Dim, ReDim, Const, Erase,
    If, SelectCase, ForNext, ForEach, DoLoop, WhileWend,
    Exit, OnErrorResumeNext, OnErrorGoto0, With, OptionExplicit, Stop
};

enum class ExitKind { Do, For, Function, Sub, Property };

enum class LoopTest { None, WhileBefore, UntilBefore, WhileAfter, UntilAfter };

struct Stmt;
using StmtP = std::unique_ptr<Stmt>;
using Block = std::vector<StmtP>;

struct DimItem {
    QString name, lower;
    SourcePos pos;
    bool isArray = false;          // written with "()"
    std::vector<ExprP> bounds;     // upper bounds (empty for a dynamic array)
};

struct CaseClause {
    struct Test {
        BinaryOp op = BinaryOp::Eq;  // Eq for a plain value, other comparisons for "Is"
        ExprP value, to;             // to: upper bound of "a To b"
    };
    std::vector<Test> tests;         // empty: Case Else
    Block body;
};

struct IfClause {
    ExprP condition;  // null: Else
    Block body;
};

struct Stmt {
    StmtKind kind;
    SourcePos pos;
    int endLine = 0;
    ExprP target, value, limit, step;  // assignments, For, With, Select
    std::vector<DimItem> items;         // Dim, ReDim, Const (value in bounds[0]), Erase
    bool preserve = false;              // ReDim Preserve
    bool isPublic = true;               // Dim/Const at file level: Public/Private
    std::vector<IfClause> clauses;      // If
    std::vector<CaseClause> cases;      // Select Case
    Block body;                         // loops, With
    LoopTest test = LoopTest::None;
    ExitKind exitKind = ExitKind::Do;
    QString name, lower;                // loop variable of For / For Each

    Stmt(StmtKind k, SourcePos p) : kind(k), pos(p) {}
};

enum class ProcKind { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct Param {
    QString name, lower;
    bool byRef = true;
    bool isArray = false;
};

struct ProcDecl {
    ProcKind kind = ProcKind::Sub;
    QString name, lower;
    SourcePos pos;
    bool isPublic = true;
    bool isDefault = false;
    std::vector<Param> params;
    Block body;
};
using ProcDeclP = std::unique_ptr<ProcDecl>;

struct ClassDecl {
    QString name, lower;
    SourcePos pos;
    std::vector<DimItem> fields;
    std::vector<bool> fieldPublic;
    std::vector<ProcDeclP> procs;
};
using ClassDeclP = std::unique_ptr<ClassDecl>;

// One unit of code as given to the engine: its top-level statements, procedures and classes.
struct Program {
    bool optionExplicit = false;
    Block statements;
    std::vector<ProcDeclP> procs;
    std::vector<ClassDeclP> classes;
};

} // namespace script
