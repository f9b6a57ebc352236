#pragma once

// The node types the compiler builds. Internal to the script folder.

#include "platform/automation/Conversions.h"
#include "platform/automation/Operators.h"
#include "platform/script/ScriptObject.h"
#include "platform/script/ScriptRuntime.h"

namespace script::nodes {

using automation::raiseError;
namespace Errors = automation::Errors;

// Let and Set into a variable.
inline void letOrSet(Variant &target, Variant &&value, bool isSet)
{
    if (isSet) {
        if (!value.isObject()) raiseError(Errors::ObjectRequired);
    } else if (value.isObject()) {
        value = automation::defaultValue(value);
    }
    target.swap(value);   // the old value goes with value
}

class LiteralNode : public ExprNode
{
public:
    LiteralNode(SourcePos p, Variant v) : ExprNode(p), constant(std::move(v)) { fixed = &constant; }
    Variant eval(Frame &) override { return constant; }
    bool isPure() const override { return true; }
    Variant constant;
};

class ThrowNode : public ExprNode
{
public:
    ThrowNode(SourcePos p, int n) : ExprNode(p), number(n) {}
    Variant eval(Frame &) override { raiseError(number); }
    void assign(Frame &, Variant, bool) override { raiseError(number); }
    int number;
};

class LocalNode : public ExprNode
{
public:
    LocalNode(SourcePos p, int s, bool ro, bool own = false) : ExprNode(p), slot(s), readOnly(ro)
    {
        localSlot = s;
        heldInPlace = own || ro;
    }
    Variant eval(Frame &f) override { return *f.vars[slot]; }
    Variant *address(Frame &f) override { return readOnly ? nullptr : f.vars[slot]; }
    void assign(Frame &f, Variant v, bool isSet) override
    {
        if (readOnly) raiseError(501);
        letOrSet(*f.vars[slot], std::move(v), isSet);
    }
    bool isPure() const override { return true; }
    int slot;
    bool readOnly;
};

class GlobalNode : public ExprNode
{
public:
    GlobalNode(SourcePos p, Variant *s, bool ro) : ExprNode(p), slot(s), readOnly(ro)
    {
        fixed = s;
        heldInPlace = ro;   // a named object (constants hold no objects)
    }
    Variant eval(Frame &) override { return *slot; }
    Variant *address(Frame &) override { return readOnly ? nullptr : slot; }
    void assign(Frame &, Variant v, bool isSet) override
    {
        if (readOnly) raiseError(501);
        letOrSet(*slot, std::move(v), isSet);
    }
    bool isPure() const override { return true; }
    Variant *slot;
    bool readOnly;
};

class FieldNode : public ExprNode
{
public:
    FieldNode(SourcePos p, int i) : ExprNode(p), index(i) {}
    Variant eval(Frame &f) override { return f.me->fields[index]; }
    Variant *address(Frame &f) override { return &f.me->fields[index]; }
    void assign(Frame &f, Variant v, bool isSet) override { letOrSet(f.me->fields[index], std::move(v), isSet); }
    bool isPure() const override { return true; }
    int index;
};

class MeNode : public ExprNode
{
public:
    using ExprNode::ExprNode;
    Variant eval(Frame &f) override { return Variant(ObjectRef(f.me)); }
    bool isPure() const override { return true; }
};

class ParenNode : public ExprNode
{
public:
    ParenNode(SourcePos p, ExprNodeP e) : ExprNode(p), inner(std::move(e)) {}
    Variant eval(Frame &f) override { return inner->eval(f); }
    void evalInto(Frame &f, Variant &dst) override { inner->evalInto(f, dst); }
    bool isPure() const override { return inner->isPure(); }
    ExprNodeP inner;
};

using Args = std::vector<ExprNodeP>;

inline bool allPure(const Args &args)
{
    for (const auto &a : args)
        if (a && !a->isPure()) return false;
    return true;
}

// Argument values for a call that takes them by value only (built-ins), or for an object
// call whose variables are written back after it.
class ValueArgs
{
public:
    ValueArgs(Frame &f, Args &args, bool withWriteBack, int extra = 0);
    automation::Arguments span() { return {m_values.data(), size_t(m_count)}; }
    Variant &operator[](int i) { return m_values[i]; }
    void writeBack(Frame &f, Args &args);

private:
    static constexpr int Inline = 8;
    int m_count;
    VariantBuffer<Inline> m_values;
    Variant *m_addr[Inline];
    std::vector<Variant *> m_addrHeap;
    Variant **m_addresses = m_addr;
    bool m_writeBack = false;
};

// Arguments for a script procedure: by-reference parameters get the caller's variable.
class RefArgs
{
public:
    RefArgs(Frame &f, Args &args, const std::vector<bool> *byRef);
    Variant *const *pointers() const { return m_ptrs; }
    int count() const { return m_count; }
    void writeBack(Frame &f, Args &args);

private:
    static constexpr int Inline = 8;
    int m_count;
    VariantBuffer<Inline> m_temps;
    Variant *m_pinline[Inline];
    std::unique_ptr<Variant *[]> m_pheap;
    Variant **m_ptrs = m_pinline;
    std::vector<std::pair<int, ExprNode::ElementPlace>> m_elements;   // array elements to assign back
};

// ---- calls -------------------------------------------------------------------------

// A global procedure of the script.
class ProcCallNode : public ExprNode
{
public:
    ProcCallNode(SourcePos p, Procedure *pr, Args a) : ExprNode(p), proc(pr), args(std::move(a)) {}
    Variant eval(Frame &f) override
    {
        RefArgs r(f, args, &proc->byRef);
        Variant v = f.rt->call(*proc, nullptr, r.pointers(), r.count());
        r.writeBack(f, args);
        return v;
    }
    Procedure *proc;
    Args args;
};

// A member of the class whose code is running (fields, methods and properties, private ones too).
class ClassMemberNode : public ExprNode
{
public:
    ClassMemberNode(SourcePos p, int m, Args a, const std::vector<bool> *byRef)
        : ExprNode(p), member(m), args(std::move(a)), refs(byRef) {}
    Variant eval(Frame &f) override
    {
        RefArgs r(f, args, refs);
        Variant v = f.me->getMember(member, r.pointers(), r.count(), true);
        r.writeBack(f, args);
        return v;
    }
    void assign(Frame &f, Variant v, bool isSet) override
    {
        RefArgs r(f, args, nullptr);
        f.me->putMember(member, r.pointers(), r.count(), v, isSet, true);
    }
    Variant *address(Frame &f) override
    {
        const auto &m = f.me->cls()->members[member];
        return (m.field >= 0 && args.empty()) ? &f.me->fields[m.field] : nullptr;
    }
    int member;
    Args args;
    const std::vector<bool> *refs;
};

class BuiltinCallNode : public ExprNode
{
public:
    BuiltinCallNode(SourcePos p, const Builtin *b, Args a) : ExprNode(p), builtin(b), args(std::move(a)) {}
    Variant eval(Frame &f) override;
    bool isPure() const override { return !builtin->runsScript && allPure(args); }
    const Builtin *builtin;
    Args args;
};

// Mid(text, start[, length]) while it is the core function: no call, and for an append only
// the range of the text it takes (Mid of one character makes no string at all).
class MidNode : public BuiltinCallNode
{
public:
    using BuiltinCallNode::BuiltinCallNode;
    Variant eval(Frame &f) override;
    bool textPiece(Frame &f, Variant &holder, QStringView &text) override;

private:
    // false when the call goes the general way (Mid given again, an argument left out).
    bool evalRange(Frame &f, MidRange &range, bool &isNull);
};

// The call of a built-in function.
ExprNodeP builtinCall(SourcePos p, const Builtin *b, Args a);
// A built-in statement's call (Randomize) used for a value: it runs, then raises a type mismatch.
ExprNodeP statementValue(SourcePos p, ExprNodeP call);

// obj(args): an array element, or the default member of an object.
class IndexNode : public ExprNode
{
public:
    IndexNode(SourcePos p, ExprNodeP b, Args a) : ExprNode(p), base(std::move(b)), args(std::move(a)) {}
    Variant eval(Frame &f) override { return get(f, nullptr); }
    Variant evalForRef(Frame &f, ElementPlace &place) override { return get(f, &place); }
    void assign(Frame &f, Variant v, bool isSet) override;
    Variant *address(Frame &f) override;
    bool isPure() const override { return base->isPure() && allPure(args); }
    ExprNodeP base;
    Args args;

private:
    // place: filled when the value is an element of an array held in a variable.
    Variant get(Frame &f, ElementPlace *place);
};

// obj.name [args]: late-bound call of an object's member.
class MemberNode : public ExprNode
{
public:
    MemberNode(SourcePos p, ExprNodeP o, QString n, Args a)
        : ExprNode(p), object(std::move(o)), name(std::move(n)), args(std::move(a)), argsPure(allPure(args)) {}
    Variant eval(Frame &f) override;
    void assign(Frame &f, Variant v, bool isSet) override;
    ExprNodeP object;
    QString name;
    Args args;
    MemberCache cache;
    bool argsPure;   // no argument runs code that could change the object's variable
    // The object's name as written when it is a bare name ("WScript" of WScript.Echo): a
    // value that is no object is "Object required: 'WScript'".
    QString objectName;

private:
    const Variant &target(Frame &f, Variant &copy, bool &held);
};

// A member of a named object used without the object's name ("Send" for "Host.Send").
class GlobalMemberNode : public ExprNode
{
public:
    GlobalMemberNode(SourcePos p, Variant *o, QString n, Args a)
        : ExprNode(p), object(o), name(std::move(n)), args(std::move(a)) {}
    Variant eval(Frame &f) override;
    void assign(Frame &f, Variant v, bool isSet) override;
    Variant *object;
    QString name;
    Args args;
    MemberCache cache;
};

// A name that was not known at compile time; bound on first use.
class LateNode : public ExprNode
{
public:
    LateNode(SourcePos p, QString l, Args a, bool hasA, int fallback, bool isCall)
        : ExprNode(p), lower(std::move(l)), args(std::move(a)), hasArgs(hasA), fallbackSlot(fallback),
          callContext(isCall) {}
    Variant eval(Frame &f) override { return bind(f, false)->eval(f); }
    Variant *address(Frame &f) override { return bind(f, false)->address(f); }
    Variant evalForRef(Frame &f, ElementPlace &place) override { return bind(f, false)->evalForRef(f, place); }
    void assign(Frame &f, Variant v, bool isSet) override { bind(f, true)->assign(f, std::move(v), isSet); }
    ExprNode *bind(Frame &f, bool forAssign);
    QString lower;
    Args args;
    bool hasArgs;
    static constexpr int CreateGlobal = -2;
    int fallbackSlot;     // implicit local (indexed when given arguments); CreateGlobal at the top level;
                          // -1 when the name must exist
    bool callContext;     // a call statement: an unknown name is an error
    ExprNodeP bound;
    bool boundToFallback = false;
};

class NewNode : public ExprNode
{
public:
    NewNode(SourcePos p, QString l) : ExprNode(p), lower(std::move(l)) {}
    Variant eval(Frame &f) override;
    QString lower;
};

// ---- operators -----------------------------------------------------------------------

// The type of a whole-number result as the arithmetic rules give it: Integer while both
// operands are Integer and it fits, then Long, then Double.
inline Variant integerResult(bool bothInteger, qint64 r)
{
    if (bothInteger && r >= -32768 && r <= 32767) return Variant(std::int16_t(r));
    if (r >= INT32_MIN && r <= INT32_MAX) return Variant(std::int32_t(r));
    return Variant(double(r));
}

// The same, built in place in dst.
// Ends the value in dst before a new one is built there (numbers hold nothing to free).
inline void clearForRebuild(Variant &dst)
{
    if (dst.isString() || dst.isObject() || dst.isArray() || dst.isRecord()) dst.~Variant();
}

inline void setIntegerResult(Variant &dst, bool bothInteger, qint64 r)
{
    clearForRebuild(dst);
    if (bothInteger && r >= -32768 && r <= 32767) new (&dst) Variant(std::int16_t(r));
    else if (r >= INT32_MIN && r <= INT32_MAX) new (&dst) Variant(std::int32_t(r));
    else new (&dst) Variant(double(r));
}

inline void setDouble(Variant &dst, double d)
{
    clearForRebuild(dst);
    new (&dst) Variant(d);
}

inline bool isWhole(const Variant &v)
{
    return v.type() == automation::VarType::Integer || v.type() == automation::VarType::Long;
}

inline qint64 wholeValue(const Variant &v)
{
    return v.type() == automation::VarType::Integer ? v.integerValue() : v.longValue();
}

template<BinaryOp Op>
class BinaryNode : public ExprNode
{
public:
    BinaryNode(SourcePos p, ExprNodeP l, ExprNodeP r, int fl)
        : ExprNode(p), left(std::move(l)), right(std::move(r)), flags(fl), rightPure(right->isPure()),
          bothStored((left->localSlot >= 0 || left->fixed) && (right->localSlot >= 0 || right->fixed)) {}
    bool isPure() const override { return left->isPure() && rightPure; }
    Variant eval(Frame &f) override
    {
        Variant r;
        evalInto(f, r);
        return r;
    }
    void evalInto(Frame &f, Variant &dst) override
    {
        if (bothStored) {   // two variables or constants: no temporaries at all
            compute(stored(f, *left), stored(f, *right), dst);
            return;
        }
        // The left value is read in place only when the right one cannot change it.
        Variant ta, tb;
        const Variant &a = rightPure ? left->value(f, ta) : (left->evalInto(f, ta), ta);
        const Variant &b = right->value(f, tb);
        compute(a, b, dst);
    }
    static const Variant &stored(Frame &f, ExprNode &n)
    {
        return n.localSlot >= 0 ? *f.vars[n.localSlot] : *n.fixed;
    }
    void compute(const Variant &a, const Variant &b, Variant &dst) const
    {
        using automation::VarType;
        constexpr bool additive = Op == BinaryOp::Add || Op == BinaryOp::Sub || Op == BinaryOp::Mul;
        constexpr bool ordering = Op == BinaryOp::Eq || Op == BinaryOp::Ne || Op == BinaryOp::Lt
            || Op == BinaryOp::Gt || Op == BinaryOp::Le || Op == BinaryOp::Ge;
        constexpr bool dividing = Op == BinaryOp::Mod || Op == BinaryOp::IntDiv;
        // Integer, Long and Double operands: the result the general rules give, without their dispatch.
        if constexpr (additive || ordering || dividing) {
            if (isWhole(a) && isWhole(b)) {
                const qint64 x = wholeValue(a), y = wholeValue(b);
                const bool bothInteger = a.type() == VarType::Integer && b.type() == VarType::Integer;
                if constexpr (additive) {
                    setIntegerResult(dst, bothInteger, Op == BinaryOp::Add ? x + y : Op == BinaryOp::Sub ? x - y : x * y);
                    return;
                } else if constexpr (dividing) {
                    if (y != 0 && !(Op == BinaryOp::IntDiv && x == INT32_MIN && y == -1)) {
                        setIntegerResult(dst, bothInteger, Op == BinaryOp::Mod ? x % y : x / y);
                        return;
                    }
                } else {
                    bool r;
                    switch (Op) {
                    case BinaryOp::Eq: r = x == y; break;
                    case BinaryOp::Ne: r = x != y; break;
                    case BinaryOp::Lt: r = x < y; break;
                    case BinaryOp::Gt: r = x > y; break;
                    case BinaryOp::Le: r = x <= y; break;
                    default: r = x >= y; break;
                    }
                    clearForRebuild(dst);
                    new (&dst) Variant(r);
                    return;
                }
            }
            if constexpr (additive) {
                if (a.type() == VarType::Double && b.type() == VarType::Double) {
                    const double x = a.doubleValue(), y = b.doubleValue();
                    setDouble(dst, Op == BinaryOp::Add ? x + y : Op == BinaryOp::Sub ? x - y : x * y);
                    return;
                }
            }
        }
        dst = general(a, b);
    }
    Variant general(const Variant &a, const Variant &b) const
    {
        switch (Op) {
        case BinaryOp::Pow: return automation::power(a, b);
        case BinaryOp::Mul: return automation::multiply(a, b);
        case BinaryOp::Div: return automation::divide(a, b);
        case BinaryOp::IntDiv: return automation::integerDivide(a, b);
        case BinaryOp::Mod: return automation::modulo(a, b);
        case BinaryOp::Add: return automation::add(a, b);
        case BinaryOp::Sub: return automation::subtract(a, b);
        case BinaryOp::Concat: return automation::concatenate(a, b);
        case BinaryOp::Eq: return automation::equal(a, b, flags);
        case BinaryOp::Ne: return automation::notEqual(a, b, flags);
        case BinaryOp::Lt: return automation::less(a, b, flags);
        case BinaryOp::Gt: return automation::greater(a, b, flags);
        case BinaryOp::Le: return automation::lessOrEqual(a, b, flags);
        case BinaryOp::Ge: return automation::greaterOrEqual(a, b, flags);
        case BinaryOp::Is: return Variant(automation::sameObject(a, b));
        case BinaryOp::And: return automation::logicalAnd(a, b);
        case BinaryOp::Or: return automation::logicalOr(a, b);
        case BinaryOp::Xor: return automation::logicalXor(a, b);
        case BinaryOp::Eqv: return automation::logicalEqv(a, b);
        case BinaryOp::Imp: return automation::logicalImp(a, b);
        }
        return Variant();
    }
    ExprNodeP left, right;
    int flags;
    bool rightPure;
    bool bothStored;
};

class NotNode : public ExprNode
{
public:
    NotNode(SourcePos p, ExprNodeP e) : ExprNode(p), inner(std::move(e)) {}
    Variant eval(Frame &f) override { return automation::logicalNot(inner->eval(f)); }
    bool isPure() const override { return inner->isPure(); }
    ExprNodeP inner;
};

class NegateNode : public ExprNode
{
public:
    NegateNode(SourcePos p, ExprNodeP e) : ExprNode(p), inner(std::move(e)) {}
    Variant eval(Frame &f) override { return automation::negate(inner->eval(f)); }
    bool isPure() const override { return inner->isPure(); }
    ExprNodeP inner;
};

// ---- statements ----------------------------------------------------------------------

class ExprStmt : public StmtNode
{
public:
    ExprStmt(SourcePos p, int u, ExprNodeP e) : StmtNode(p, u), expr(std::move(e)) {}
    Flow exec(Frame &f) override { expr->eval(f); return Flow::Normal; }
    ExprNodeP expr;
};

class AssignStmt : public StmtNode
{
public:
    AssignStmt(SourcePos p, int u, ExprNodeP t, ExprNodeP v, bool s)
        : StmtNode(p, u), target(std::move(t)), value(std::move(v)), isSet(s) {}
    Flow exec(Frame &f) override
    {
        target->assign(f, value->eval(f), isSet);
        return Flow::Normal;
    }
    ExprNodeP target, value;
    bool isSet;
};

// Let of a local variable.
class LocalAssignStmt : public StmtNode
{
public:
    LocalAssignStmt(SourcePos p, int u, int s, ExprNodeP v) : StmtNode(p, u), slot(s), value(std::move(v)) {}
    Flow exec(Frame &f) override
    {
        if (valueIsNumber) {
            value->evalInto(f, *f.vars[slot]);   // arithmetic: no object can come of it
        } else {
            Variant v = value->eval(f);
            if (v.isObject()) v = automation::defaultValue(v);
            f.vars[slot]->swap(v);   // the old value goes with v
        }
        return Flow::Normal;
    }
    int slot;
    ExprNodeP value;
    bool valueIsNumber = false;
};

// s = s & x: appends in place when s holds the only copy of its text.
class AppendStmt : public StmtNode
{
public:
    AppendStmt(SourcePos p, int u, ExprNodeP t, ExprNodeP v) : StmtNode(p, u), target(std::move(t)), value(std::move(v)) {}
    Flow exec(Frame &f) override;
    ExprNodeP target, value;
};

class IfStmt : public StmtNode
{
public:
    using StmtNode::StmtNode;
    Flow exec(Frame &f) override
    {
        for (auto &c : clauses) {
            if (!c.first || test(f, *c.first)) return execBlock(c.second, f);
        }
        return Flow::Normal;
    }
    // Under On Error Resume Next a failing condition goes on with the statement after it:
    // the first one of its block.
    static bool test(Frame &f, ExprNode &condition)
    {
        if (!f.resumeNext) return isTrue(condition.eval(f));
        try {
            return isTrue(condition.eval(f));
        } catch (const AutomationError &e) {
            f.rt->setError(e);
            return true;
        }
    }
    std::vector<std::pair<ExprNodeP, NodeBlock>> clauses;
};

class SelectStmt : public StmtNode
{
public:
    using StmtNode::StmtNode;
    struct Test {
        BinaryOp op;
        ExprNodeP value, to;
        int flags = 0;   // comparison flags (a numeric constant of the source)
    };
    struct Case {
        std::vector<Test> tests;
        NodeBlock body;
    };
    Flow exec(Frame &f) override;
    ExprNodeP selector;
    std::vector<Case> cases;
};

class ForStmt : public StmtNode
{
public:
    using StmtNode::StmtNode;
    Flow exec(Frame &f) override;
    ExprNodeP var, start, limit, step;
    int counterSlot = -1;   // the counter is this local variable
    NodeBlock body;
};

class ForEachStmt : public StmtNode
{
public:
    using StmtNode::StmtNode;
    Flow exec(Frame &f) override;
    ExprNodeP var, collection;
    NodeBlock body;
};

class DoStmt : public StmtNode
{
public:
    using StmtNode::StmtNode;
    Flow exec(Frame &f) override;
    LoopTest test = LoopTest::None;
    ExprNodeP condition;
    NodeBlock body;
    bool isWend = false;
};

class ExitStmt : public StmtNode
{
public:
    ExitStmt(SourcePos p, int u, Flow fl) : StmtNode(p, u), flow(fl) {}
    Flow exec(Frame &) override { return flow; }
    Flow flow;
};

class OnErrorStmt : public StmtNode
{
public:
    OnErrorStmt(SourcePos p, int u, bool r) : StmtNode(p, u), resumeNext(r) {}
    Flow exec(Frame &f) override
    {
        f.resumeNext = resumeNext;
        f.rt->clearError();
        return Flow::Normal;
    }
    bool resumeNext;
};

class WithStmt : public StmtNode
{
public:
    WithStmt(SourcePos p, int u, int s, ExprNodeP v) : StmtNode(p, u), slot(s), value(std::move(v)) {}
    Flow exec(Frame &f) override
    {
        *f.vars[slot] = value->eval(f);
        const Flow fl = execBlock(body, f);
        *f.vars[slot] = Variant();
        return fl;
    }
    int slot;
    ExprNodeP value;
    NodeBlock body;
};

class ReDimStmt : public StmtNode
{
public:
    using StmtNode::StmtNode;
    Flow exec(Frame &f) override;
    struct Item {
        ExprNodeP target;
        std::vector<ExprNodeP> bounds;
    };
    std::vector<Item> items;
    bool preserve = false;
};

class EraseStmt : public StmtNode
{
public:
    EraseStmt(SourcePos p, int u, ExprNodeP t) : StmtNode(p, u), target(std::move(t)) {}
    Flow exec(Frame &f) override;
    ExprNodeP target;
};

// Binds a name that was not known when its code was compiled, on first use.
ExprNodeP bindLate(Frame &f, const QString &lower, SourcePos pos, Args &args, bool hasArgs);

} // namespace script::nodes
