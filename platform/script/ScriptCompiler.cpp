/*
 * Turns the syntax tree of a script unit into a tree of executable nodes, held by a Procedure that
 * runs against a frame of numbered slots. A program is compiled in two passes: classes, procedures
 * and top-level names are first entered in a table private to the compile, then the bodies are
 * compiled, so code can refer to names that stand later in the text. The names go into the
 * runtime's table at the very end, so a compile error leaves that table as it was. A single
 * expression takes a shorter path that declares nothing and leaves its value in slot 0. Errors
 * raised on the way leave as a ScriptException carrying a source position.
 */
#include "platform/script/ScriptCompiler.h"

#include "platform/script/ScriptError.h"
#include "platform/script/ScriptNodes.h"

#include <QSet>

#include <algorithm>
#include <new>

namespace script {

using namespace nodes;

namespace {

// Dim a(3) / Dim a(): the variable becomes an array when the statement runs (before, it
// reads as Empty). Run again in the same run of its procedure, as in a loop, it leaves the
// arrays it made as they are; a slot of the frame says whether it has run.
class DimArraysStmt : public StmtNode
{
public:
    // One array of the statement. Empty bounds stand for the dynamic form Dim a().
    struct Item {
        ExprNodeP target;
        std::vector<std::int32_t> bounds;
    };
    DimArraysStmt(SourcePos p, int u, int ranSlot) : StmtNode(p, u), ran(ranSlot) {}
    Flow exec(Frame &f) override
    {
        // The flag is set after all items are done, so a statement that raises halfway leaves it
        // Empty and starts again from the first item when it next runs.
        if (!f.vars[ran]->isEmpty()) return Flow::Normal;
        for (Item &it : items) {
            Variant *p = it.target->address(f);
            // A target without an address cannot be given an array.
            if (!p) automation::raiseError(501);
            automation::VariantArray a = it.bounds.empty() ? automation::VariantArray()
                                                           : automation::VariantArray(it.bounds);
            // Dim a(3) makes a fixed array. Dim a() makes one that is not fixed.
            a.setFixed(!it.bounds.empty());
            *p = Variant(std::move(a));
        }
        *f.vars[ran] = Variant(true);
        return Flow::Normal;
    }
    std::vector<Item> items;
    int ran;
};

// The value of an evaluated expression goes to the result slot as it is (objects too).
class ResultStmt : public StmtNode
{
public:
    ResultStmt(SourcePos p, int u, ExprNodeP e) : StmtNode(p, u), expr(std::move(e)) {}
    Flow exec(Frame &f) override
    {
        *f.vars[0] = expr->eval(f);
        return Flow::Normal;
    }
    ExprNodeP expr;
};

// What is known about one body while it is compiled; it is gone once the nodes exist. Every kind
// of slot is numbered from the same counter, proc->slotCount: parameters, declared and implicit
// locals, With objects and the flags of Dim statements.
struct Scope {
    Procedure *proc = nullptr;
    ScriptClass *cls = nullptr;
    bool topLevel = false;
    QHash<QString, int> locals;
    // Kept apart from locals because these names were never declared: name() compiles them to a
    // LateNode, with the slot only as its fallback.
    QHash<QString, int> implicitLocals;
    // Unknown names used with arguments: indexes of the implicit local of that name, where
    // the procedure has one (known once its whole body is compiled).
    std::vector<LateNode *> lateWithArgs;
    QSet<QString> constants;
    // Set for Function and Property Get, where the procedure's own name stands for slot 0.
    bool hasResult = false;
    // A stack of the enclosing With statements, innermost last; a member written without an object
    // reads from the last one.
    std::vector<int> withSlots;
    // Slots are never given back, so two With blocks one after the other get different ones.
    int newSlot() { return proc->slotCount++; }
    // Parameters take the slots from 1; a by-reference one is the caller's variable.
    bool isByRefParameter(int slot) const
    {
        // Slot 1 belongs to byRef[0]. With two parameters, slot 2 is looked up in byRef[1], while
        // slot 0 (the result) and slot 3 (a local) give false.
        return slot >= 1 && slot <= int(proc->byRef.size()) && proc->byRef[slot - 1];
    }
};

// The operator is a template argument, so each one gets a node type of its own and the choice is
// made here, not each time the node runs.
template<BinaryOp Op>
ExprNodeP makeBinary(SourcePos p, ExprNodeP l, ExprNodeP r, int flags)
{
    return std::make_unique<BinaryNode<Op>>(p, std::move(l), std::move(r), flags);
}

// A constant of the source (number, text, True/False): comparisons convert the other side to its kind.
bool isConstant(const Expr &e)
{
    // Looks through parentheses and minus signs, so -(5) counts as a constant. Not True does not,
    // and neither do date, Empty, Null and Nothing literals.
    if (e.kind == ExprKind::Paren) return isConstant(*e.left);
    if (e.kind == ExprKind::Unary && e.negate) return isConstant(*e.left);
    return e.kind == ExprKind::Literal
        && (e.literalKind == LiteralKind::Integer || e.literalKind == LiteralKind::Long
            || e.literalKind == LiteralKind::Double || e.literalKind == LiteralKind::String
            || e.literalKind == LiteralKind::True || e.literalKind == LiteralKind::False);
}

// Serves one compile: the tables at the end of the class fill up while a unit is compiled and are
// handed to the runtime by program(), so an instance is not to be used for a second unit.
class Compiler
{
public:
    Compiler(ScriptRuntime &r, int u, bool ex) : rt(r), unit(u), explicitNames(ex) {}

    std::unique_ptr<Procedure> program(Program &prog);
    std::unique_ptr<Procedure> expression(Expr &e);
    template<typename F>
    std::unique_ptr<Procedure> guarded(F &&body);

private:
    // Reports the position passed in, whereas guarded() reports the last one stored in "at".
    [[noreturn]] void fail(int number, SourcePos pos) const
    {
        throw ScriptException{number, scriptErrorDescription(number), {}, pos.line, pos.column};
    }

    // Names of this unit hide those the runtime already has. The pointer may point into the
    // pending table, so use it before anything more is inserted there.
    const GlobalEntry *global(const QString &lower) const
    {
        const auto it = pending.constFind(lower);
        if (it != pending.cend()) return &*it;
        return rt.findGlobal(lower);
    }
    Variant *declareGlobal(const QString &lower, bool isConst, SourcePos pos);
    void declareTopLevel(Block &block);
    void declareLocals(Block &block, Scope &s);
    std::vector<std::int32_t> literalBounds(const DimItem &item);
    void prologue(const Block &block, Scope &s, NodeBlock &out);

    std::unique_ptr<Procedure> newProcedure(const ProcDecl &pd) const;
    void declareClass(ClassDecl &decl);
    void compileProc(ProcDecl &decl, Procedure &p, ScriptClass *cls);

    ExprNodeP expr(Expr &e, Scope &s, bool callContext = false);
    ExprNodeP name(const QString &lower, SourcePos pos, Scope &s, Args args, bool hasArgs, bool callContext,
                   bool forAssign);
    ExprNodeP member(Expr &e, Scope &s, Args args);
    Expr &callee(Expr &call, Scope &s) const;
    ExprNodeP call(Expr &e, Scope &s, bool callContext, bool forAssign);
    ExprNodeP target(Expr &e, Scope &s);
    Args arguments(std::vector<ExprP> &args, Scope &s);
    ExprNodeP binary(Expr &e, Scope &s);
    ExprNodeP literal(const Expr &e);

    NodeBlock block(Block &b, Scope &s);
    StmtNodeP stmt(Stmt &st, Scope &s);
    StmtNodeP assignment(Stmt &st, Scope &s);

    ScriptRuntime &rt;
    int unit;
    bool explicitNames;
    SourcePos at;   // what is being compiled: an error raised there is a compile error of that line
    // Names declared by this unit, in lower case, which the runtime does not see until program()
    // has compiled everything.
    QHash<QString, GlobalEntry> pending;
    // Owns the procedures until they are handed over. Entries in pending and nodes already
    // compiled hold plain pointers to them, which stay good because only the owning pointer moves.
    std::vector<std::unique_ptr<Procedure>> newProcs;
    // The same procedures in the order of the text, which the hash table of pending names does not
    // keep.
    std::vector<Procedure *> newOrder;
    std::vector<std::unique_ptr<ScriptClass>> newClasses;
    // Each class with its declaration, noted by declareClass() so that its methods can be compiled
    // once all names are known.
    std::vector<std::pair<ClassDecl *, ScriptClass *>> classWork;
};

// Gives a top-level name its slot. A second Dim of the same name in the unit shares the first
// slot, but a clash with a constant, procedure or class of the unit is an error. A variable left
// by an earlier unit is taken over with its slot. Anything else gets a new entry, which replaces
// an entry of that name in the runtime when the unit is made visible.
Variant *Compiler::declareGlobal(const QString &lower, bool isConst, SourcePos pos)
{
    if (auto it = pending.find(lower); it != pending.end()) {
        if (it->kind == GlobalEntry::Variable && !isConst) return it->slot;
        fail(1041, pos);
    }
    if (const GlobalEntry *g = rt.findGlobal(lower); g && g->kind == GlobalEntry::Variable && !isConst) {
        return g->slot;
    }
    GlobalEntry e;
    e.kind = isConst ? GlobalEntry::Constant : GlobalEntry::Variable;
    e.slot = rt.newGlobal();
    pending.insert(lower, e);
    return e.slot;
}

// Every Dim, ReDim and Const of the top level declares a global, wherever it stands.
void Compiler::declareTopLevel(Block &block)
{
    for (StmtP &st : block) {
        switch (st->kind) {
        case StmtKind::Dim:
            for (DimItem &it : st->items) declareGlobal(it.lower, false, it.pos);
            break;
        case StmtKind::ReDim:
            // ReDim declares only a name that is not known at all; otherwise it refers to the
            // existing one.
            for (DimItem &it : st->items)
                if (!global(it.lower)) declareGlobal(it.lower, false, it.pos);
            break;
        case StmtKind::Const:
            for (DimItem &it : st->items) declareGlobal(it.lower, true, it.pos);
            break;
        default:
            break;
        }
        // Statements without clauses, cases or a body have these lists empty, so the descent needs
        // no check of the statement kind.
        for (IfClause &c : st->clauses) declareTopLevel(c.body);
        for (CaseClause &c : st->cases) declareTopLevel(c.body);
        declareTopLevel(st->body);
    }
}

// Gives slots to the names declared anywhere in a procedure, nested blocks included. Parameters
// and the function's own name must already be in locals: that is how a Dim of the same name is
// found to be a duplicate. Unlike at the top level, a second Dim of a name is an error here.
void Compiler::declareLocals(Block &block, Scope &s)
{
    for (StmtP &st : block) {
        const bool isDim = st->kind == StmtKind::Dim || st->kind == StmtKind::Const;
        if (isDim || st->kind == StmtKind::ReDim) {
            for (DimItem &it : st->items) {
                if (s.locals.contains(it.lower)) {
                    if (isDim) fail(1041, it.pos);
                    continue;
                }
                if (!isDim) {   // ReDim of a name known outside refers to it
                    // No local is made, so name() later finds the class member or global itself.
                    if (s.cls && s.cls->memberIndex.contains(it.lower)) continue;
                    if (const GlobalEntry *g = global(it.lower); g && g->kind == GlobalEntry::Variable) continue;
                }
                s.locals.insert(it.lower, s.newSlot());
                // Reads of this name will get a read-only node.
                if (st->kind == StmtKind::Const) s.constants.insert(it.lower);
            }
        }
        for (IfClause &c : st->clauses) declareLocals(c.body, s);
        for (CaseClause &c : st->cases) declareLocals(c.body, s);
        declareLocals(st->body, s);
    }
}

// Accepts plain whole-number literals only, so Dim a(n) is a compile error, and so is Dim a(-1),
// where the bound is a negation and not a literal. A dynamic array gives an empty list.
std::vector<std::int32_t> Compiler::literalBounds(const DimItem &item)
{
    std::vector<std::int32_t> bounds;
    for (const ExprP &b : item.bounds) {
        if (b->kind != ExprKind::Literal
            || (b->literalKind != LiteralKind::Integer && b->literalKind != LiteralKind::Long))
            fail(1026, b->pos);
        bounds.push_back(std::int32_t(b->intValue));
    }
    return bounds;
}

// The values of Const are set when the scope starts.
void Compiler::prologue(const Block &block, Scope &s, NodeBlock &out)
{
    // Nested blocks are visited in the order of the text, so a constant can be built from those
    // before it, and one inside a loop or an If is set once at the start. The names must already
    // be declared: a missing local would come out of the look-up as slot 0, which is the result.
    for (const StmtP &st : block) {
        if (st->kind == StmtKind::Const) {
            for (const DimItem &it : st->items) {
                ExprNodeP slot;
                // The node is made writable for this one assignment; other uses of the constant
                // get a read-only node from name().
                if (s.topLevel) slot = std::make_unique<GlobalNode>(it.pos, global(it.lower)->slot, false);
                else slot = std::make_unique<LocalNode>(it.pos, s.locals.value(it.lower), false);
                out.push_back(std::make_unique<AssignStmt>(it.pos, unit, std::move(slot), expr(*it.bounds[0], s), false));
            }
        }
        for (const IfClause &c : st->clauses) prologue(c.body, s, out);
        for (const CaseClause &c : st->cases) prologue(c.body, s, out);
        prologue(st->body, s, out);
    }
}

// Makes a procedure with its head only; compileProc() fills in the body. Callers compiled earlier
// already need byRef, both for how each argument is passed and, through its length, for the number
// of parameters.
std::unique_ptr<Procedure> Compiler::newProcedure(const ProcDecl &pd) const
{
    auto p = std::make_unique<Procedure>();
    p->kind = pd.kind;
    p->name = pd.name;
    p->isPublic = pd.isPublic;
    p->unit = unit;
    p->pos = pd.pos;
    for (const Param &prm : pd.params) p->byRef.push_back(prm.byRef);
    return p;
}

// Builds the class with its fields and the heads of its procedures. Members are found by name
// through memberIndex; a member is either a field or the holder of a method or of up to three
// property procedures.
void Compiler::declareClass(ClassDecl &decl)
{
    if (pending.contains(decl.lower)) fail(1041, decl.pos);
    auto cls = std::make_unique<ScriptClass>();
    cls->name = decl.name;
    for (size_t i = 0; i < decl.fields.size(); ++i) {
        DimItem &it = decl.fields[i];
        if (cls->memberIndex.contains(it.lower)) fail(1041, it.pos);
        ScriptClass::Field field{it.name, decl.fieldPublic[i], it.isArray, literalBounds(it)};
        cls->fields.push_back(field);
        cls->memberIndex.insert(it.lower, int(cls->members.size()));
        // A field's member holds the index of the field and no procedures; members made for
        // procedures hold -1 there.
        cls->members.push_back({it.name, int(i), nullptr, nullptr, nullptr, nullptr, decl.fieldPublic[i]});
    }
    for (ProcDeclP &pd : decl.procs) {
        auto p = newProcedure(*pd);
        p->owner = cls.get();
        int index;
        // Property procedures of one name share a member: after Property Get X has created it,
        // Property Let X finds it here and fills in the let pointer.
        if (auto it = cls->memberIndex.constFind(pd->lower); it != cls->memberIndex.cend()) {
            index = *it;
        } else {
            index = int(cls->members.size());
            cls->memberIndex.insert(pd->lower, index);
            cls->members.push_back({pd->name, -1, nullptr, nullptr, nullptr, nullptr, pd->isPublic});
        }
        // This reference is good only until members grows, which can happen in the next round of
        // the loop.
        ScriptClass::Member &m = cls->members[index];
        Procedure **slot = nullptr;
        switch (pd->kind) {
        case ProcKind::Sub:
        case ProcKind::Function: slot = &m.method; break;
        case ProcKind::PropertyGet: slot = &m.get; break;
        case ProcKind::PropertyLet: slot = &m.let; break;
        case ProcKind::PropertySet: slot = &m.set; break;
        }
        // A name is a duplicate if it is already a field, if the same kind of procedure exists, or
        // if a method meets a property. The comparisons rely on Sub and Function standing before
        // the property kinds in ProcKind.
        if (m.field >= 0 || *slot || (pd->kind <= ProcKind::Function && (m.get || m.let || m.set))
            || (pd->kind > ProcKind::Function && m.method))
            fail(1041, pd->pos);
        *slot = p.get();
        // The method or Property Get decides whether the member is public. A Let or Set counts
        // only when it is the one that creates the member, and a later Get overrides it.
        if (pd->kind == ProcKind::PropertyGet || pd->kind <= ProcKind::Function) m.isPublic = pd->isPublic;
        if (pd->isDefault) cls->defaultMember = index;
        // Only a Sub is taken as one of these two hooks; a Function of the same name stays an
        // ordinary method. The hooks remain callable members too.
        if (pd->lower == u"class_initialize" && pd->kind == ProcKind::Sub) cls->initialize = p.get();
        if (pd->lower == u"class_terminate" && pd->kind == ProcKind::Sub) cls->terminate = p.get();
        // Kept in the order of decl.procs, because program() matches declarations and procedures
        // by index.
        cls->procedures.push_back(std::move(p));
    }
    GlobalEntry e;
    e.kind = GlobalEntry::Class;
    e.cls = cls.get();
    pending.insert(decl.lower, e);
    classWork.emplace_back(&decl, cls.get());
    newClasses.push_back(std::move(cls));
}

// Compiles one body. Slots are handed out in a fixed order: 0 for the result (reserved in a Sub
// too), then the parameters, then the locals. In Function f(a, b) with Dim c, f is 0, a is 1, b is
// 2 and c is 3. isByRefParameter() depends on the parameters coming directly after slot 0.
void Compiler::compileProc(ProcDecl &decl, Procedure &p, ScriptClass *cls)
{
    Scope s;
    s.proc = &p;
    s.cls = cls;
    p.slotCount = 1;
    for (const Param &prm : decl.params) s.locals.insert(prm.lower, s.newSlot());
    if (decl.kind == ProcKind::Function || decl.kind == ProcKind::PropertyGet) {
        s.locals.insert(decl.lower, 0);
        s.hasResult = true;
    }
    declareLocals(decl.body, s);
    NodeBlock body;
    prologue(decl.body, s, body);
    // Compiling the statements also collects the implicit locals and the late nodes with
    // arguments. Those nodes are owned by the statements, so the pointers to them survive the move
    // of the body into the procedure.
    NodeBlock rest = block(decl.body, s);
    for (auto &n : rest) body.push_back(std::move(n));
    p.body = std::move(body);
    // a(1) is an element of the implicit local a wherever the procedure uses one, before or after in the text.
    for (LateNode *late : s.lateWithArgs)
        if (auto it = s.implicitLocals.constFind(late->lower); it != s.implicitLocals.cend()) late->fallbackSlot = *it;
}

// A null entry stays null, so the arguments after it keep their positions.
Args Compiler::arguments(std::vector<ExprP> &args, Scope &s)
{
    Args out;
    out.reserve(args.size());
    for (ExprP &a : args) out.push_back(a ? expr(*a, s) : nullptr);
    return out;
}

ExprNodeP Compiler::literal(const Expr &e)
{
    switch (e.literalKind) {
    // The width chosen here is the type the script sees: 16 bits for Integer, 32 bits for Long.
    case LiteralKind::Integer: return std::make_unique<LiteralNode>(e.pos, Variant(std::int16_t(e.intValue)));
    case LiteralKind::Long: return std::make_unique<LiteralNode>(e.pos, Variant(std::int32_t(e.intValue)));
    case LiteralKind::Double: return std::make_unique<LiteralNode>(e.pos, Variant(e.doubleValue));
    case LiteralKind::String: return std::make_unique<LiteralNode>(e.pos, Variant(e.text));
    case LiteralKind::Date: {
        const auto d = automation::parseDate(e.text);
        // A date that cannot be read is a compile error, reported even if the line would never
        // run.
        if (!d) fail(1002, e.pos);
        return std::make_unique<LiteralNode>(e.pos, Variant::fromDate(*d));
    }
    case LiteralKind::True: return std::make_unique<LiteralNode>(e.pos, Variant(true));
    case LiteralKind::False: return std::make_unique<LiteralNode>(e.pos, Variant(false));
    case LiteralKind::Empty: return std::make_unique<LiteralNode>(e.pos, Variant());
    case LiteralKind::Null: return std::make_unique<LiteralNode>(e.pos, Variant::null());
    case LiteralKind::Nothing: return std::make_unique<LiteralNode>(e.pos, Variant::nothing());
    }
    return nullptr;
}

// Finds what a name means, nearest first: local, member of the class, global of this unit or the
// runtime, library constant, library function, member of a global object, and at last a name
// looked up when the code runs. Uses that can only fail, such as assigning to a procedure, become
// a ThrowNode, so the error comes when that line is executed and not at compile time. forAssign
// marks the target of an assignment, and callContext a Call statement.
ExprNodeP Compiler::name(const QString &lower, SourcePos pos, Scope &s, Args args, bool hasArgs,
                         bool callContext, bool forAssign)
{
    // A variable followed by parentheses is indexed. Empty parentheses count as well, giving an
    // IndexNode without arguments.
    auto withArgs = [&](ExprNodeP var) -> ExprNodeP {
        if (!hasArgs) return var;
        return std::make_unique<IndexNode>(pos, std::move(var), std::move(args));
    };
    // The function's own name: its result, unless called with arguments (recursion).
    if (auto it = s.locals.constFind(lower); it != s.locals.cend() && !(hasArgs && *it == 0 && s.hasResult))
        return withArgs(std::make_unique<LocalNode>(pos, *it, s.constants.contains(lower), !s.isByRefParameter(*it)));
    if (s.cls) {
        if (auto it = s.cls->memberIndex.constFind(lower); it != s.cls->memberIndex.cend()) {
            const ScriptClass::Member &m = s.cls->members[*it];
            if (m.field >= 0) return withArgs(std::make_unique<FieldNode>(pos, m.field));
            // Only the by-reference flags are taken from this procedure; the node itself gets the
            // member's index. A target takes the flags of Let, or of Set where there is no Let,
            // since those are the procedures an assignment runs.
            const Procedure *callee = m.method ? m.method : m.get;
            if (forAssign && (m.let || m.set)) callee = m.let ? m.let : m.set;
            return std::make_unique<ClassMemberNode>(pos, *it, std::move(args), callee ? &callee->byRef : nullptr);
        }
    }
    if (const GlobalEntry *g = global(lower)) {
        switch (g->kind) {
        case GlobalEntry::Variable:
        case GlobalEntry::Constant:
        case GlobalEntry::NamedObject:
            // Constants and named objects are read-only; only variables can be written.
            return withArgs(std::make_unique<GlobalNode>(pos, g->slot, g->kind != GlobalEntry::Variable));
        case GlobalEntry::Procedure:
            // Inside the function itself this is not reached: there the bare name was already
            // found as the local in slot 0.
            if (forAssign && !hasArgs) return std::make_unique<ThrowNode>(pos, 501);
            return std::make_unique<ProcCallNode>(pos, g->procedure, std::move(args));
        case GlobalEntry::Class:
            return std::make_unique<ThrowNode>(pos, automation::Errors::TypeMismatch);
        }
    }
    // Assignment targets and names with arguments skip the constants and go on to the functions.
    if (!hasArgs && !forAssign) {
        if (const Variant *c = rt.library.constant(lower)) return std::make_unique<LiteralNode>(pos, *c);
    }
    if (const Builtin *b = rt.library.function(lower)) {
        if (forAssign && !hasArgs) return std::make_unique<ThrowNode>(pos, 501);
        const int n = int(args.size());
        // A negative maxArgs means no upper limit. With 1 and 2 as limits, no argument or three
        // give the error.
        if (n < b->minArgs || (b->maxArgs >= 0 && n > b->maxArgs))
            return std::make_unique<ThrowNode>(pos, automation::Errors::WrongArgumentCount);
        if (b->statementOnly && !callContext)
            return statementValue(pos, builtinCall(pos, b, std::move(args)));
        return builtinCall(pos, b, std::move(args));
    }
    if (const NamedObject *n = rt.findGlobalMember(lower))
        return std::make_unique<GlobalMemberNode>(pos, n->slot, lower, std::move(args));
    // Not known yet: an implicit variable unless Option Explicit, or a name bound later.
    int fallback = -1;
    // Without a fallback (-1) the name must be found when the code runs. That is the case under
    // Option Explicit, and for names with arguments, unless compileProc() fills one in later.
    if (!explicitNames && !hasArgs && s.topLevel) fallback = LateNode::CreateGlobal;
    if (!explicitNames && !hasArgs && !s.topLevel) {
        auto it = s.implicitLocals.constFind(lower);
        // Every use of the name in the procedure shares the slot made at its first use.
        fallback = it != s.implicitLocals.cend() ? *it : s.implicitLocals.insert(lower, s.newSlot()).value();
    }
    auto late = std::make_unique<LateNode>(pos, lower, std::move(args), hasArgs, fallback, callContext);
    if (!explicitNames && hasArgs && !s.topLevel) s.lateWithArgs.push_back(late.get());
    return late;
}

// Compiles object.name. The object is the innermost With value if none is written, the class
// itself for its own members behind Me, or else the value of an expression.
ExprNodeP Compiler::member(Expr &e, Scope &s, Args args)
{
    ExprNodeP object;
    if (!e.left) {
        // Without an enclosing With the error is raised when the line runs.
        if (s.withSlots.empty()) return std::make_unique<ThrowNode>(e.pos, 505);
        object = std::make_unique<LocalNode>(e.pos, s.withSlots.back(), true);
    } else if (e.left->kind == ExprKind::Me && s.cls && s.cls->memberIndex.contains(e.lower)) {
        const bool hasArgs = !args.empty();
        // This scope has no locals, so Me.x reaches the member even where a parameter or local x
        // hides it. The member is known to exist, so name() returns from its class branch and
        // needs nothing more of the scope.
        Scope inner;                          // only the class's own members
        inner.proc = s.proc;
        inner.cls = s.cls;
        return name(e.lower, e.pos, inner, std::move(args), hasArgs, false, false);
    } else {
        object = expr(*e.left, s);
    }
    auto node = std::make_unique<MemberNode>(e.pos, std::move(object), e.text, std::move(args));
    if (e.left && e.left->kind == ExprKind::Name)
        node->objectName = e.left->text;
    return node;
}

// "(F)(a)" and "Call (((F))) (a)": parentheses around the name of a procedure that takes
// these arguments leave the procedure itself. Other parenthesised callees are values.
Expr &Compiler::callee(Expr &e, Scope &s) const
{
    // The arguments decide the meaning. If F takes one parameter, (F)(1) calls F with 1. If F
    // takes none, the parentheses stay: F is called and its result is indexed with 1.
    Expr *inner = e.left.get();
    while (inner->kind == ExprKind::Paren) inner = inner->left.get();
    if (inner == e.left.get() || inner->kind != ExprKind::Name) return *e.left;
    const QString &lower = inner->lower;
    const size_t n = e.args.size();
    // The count must match exactly; by-reference flags are kept one per parameter, so their number
    // is the parameter count.
    const auto takes = [n](const Procedure *p) { return p && p->byRef.size() == n; };
    const auto fits = [&] {
        // A local is a value, except a function's own name, which calls the function when given arguments.
        if (auto it = s.locals.constFind(lower); it != s.locals.cend() && !(*it == 0 && s.hasResult)) return false;
        // The search follows the order of name(), so both agree on which thing the name refers to.
        if (s.cls) {
            if (auto it = s.cls->memberIndex.constFind(lower); it != s.cls->memberIndex.cend()) {
                const ScriptClass::Member &m = s.cls->members[*it];
                return takes(m.method ? m.method : m.get);
            }
        }
        if (const GlobalEntry *g = global(lower)) return g->kind == GlobalEntry::Procedure && takes(g->procedure);
        const Builtin *b = rt.library.function(lower);
        return b && int(n) >= b->minArgs && (b->maxArgs < 0 || int(n) <= b->maxArgs);
    };
    return fits() ? *inner : *e.left;
}

// Sorts out what parentheses after an expression mean: a name or a member receives the arguments
// itself, and any other callee is evaluated and its value indexed.
ExprNodeP Compiler::call(Expr &e, Scope &s, bool callContext, bool forAssign)
{
    Args args = arguments(e.args, s);
    Expr &callee = this->callee(e, s);
    // Empty parentheses matter: inside Function f, f reads the result so far, but f() calls the
    // function again.
    const bool hasArgs = e.hasParens || !args.empty();
    if (callee.kind == ExprKind::Name)
        return name(callee.lower, callee.pos, s, std::move(args), hasArgs, callContext, forAssign);
    if (callee.kind == ExprKind::Member) return member(callee, s, std::move(args));
    return std::make_unique<IndexNode>(e.pos, expr(callee, s), std::move(args));
}

ExprNodeP Compiler::binary(Expr &e, Scope &s)
{
    // The flags come from the syntax, so they are right even where an operand is later compiled to
    // something else. In n = "5" only the right side is marked.
    int flags = automation::CompareBinary;
    if (isConstant(*e.left)) flags |= automation::CompareLeftIsConstant;
    if (isConstant(*e.right)) flags |= automation::CompareRightIsConstant;
    ExprNodeP l = expr(*e.left, s);
    ExprNodeP r = expr(*e.right, s);
    switch (e.op) {
    case BinaryOp::Pow: return makeBinary<BinaryOp::Pow>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Mul: return makeBinary<BinaryOp::Mul>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Div: return makeBinary<BinaryOp::Div>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::IntDiv: return makeBinary<BinaryOp::IntDiv>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Mod: return makeBinary<BinaryOp::Mod>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Add: return makeBinary<BinaryOp::Add>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Sub: return makeBinary<BinaryOp::Sub>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Concat: return makeBinary<BinaryOp::Concat>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Eq: return makeBinary<BinaryOp::Eq>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Ne: return makeBinary<BinaryOp::Ne>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Lt: return makeBinary<BinaryOp::Lt>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Gt: return makeBinary<BinaryOp::Gt>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Le: return makeBinary<BinaryOp::Le>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Ge: return makeBinary<BinaryOp::Ge>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Is: return makeBinary<BinaryOp::Is>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::And: return makeBinary<BinaryOp::And>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Or: return makeBinary<BinaryOp::Or>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Xor: return makeBinary<BinaryOp::Xor>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Eqv: return makeBinary<BinaryOp::Eqv>(e.pos, std::move(l), std::move(r), flags);
    case BinaryOp::Imp: return makeBinary<BinaryOp::Imp>(e.pos, std::move(l), std::move(r), flags);
    }
    return nullptr;
}

// The central dispatch for values; the helpers call back into it for their operands.
ExprNodeP Compiler::expr(Expr &e, Scope &s, bool callContext)
{
    at = e.pos;
    switch (e.kind) {
    case ExprKind::Literal: return literal(e);
    case ExprKind::Name: return name(e.lower, e.pos, s, {}, false, callContext, false);
    case ExprKind::Member: return member(e, s, {});
    case ExprKind::Call: return call(e, s, callContext, false);
    case ExprKind::Unary: {
        ExprNodeP inner = expr(*e.left, s);
        if (!e.negate) return std::make_unique<NotNode>(e.pos, std::move(inner));
        // Compiling the operand moved the position on, and the negation below can raise an error,
        // which should be reported at the minus sign.
        at = e.pos;
        // A negated number is worked out now, so -5 becomes one literal node. Text keeps a
        // NegateNode, and so does -(5), because the operand there is a ParenNode.
        if (auto *lit = dynamic_cast<LiteralNode *>(inner.get()); lit && lit->constant.isNumericType())
            return std::make_unique<LiteralNode>(e.pos, automation::negate(lit->constant));
        return std::make_unique<NegateNode>(e.pos, std::move(inner));
    }
    case ExprKind::Binary: return binary(e, s);
    case ExprKind::Paren: return std::make_unique<ParenNode>(e.pos, expr(*e.left, s));
    case ExprKind::New: return std::make_unique<NewNode>(e.pos, e.lower);
    case ExprKind::Me:
        // Me outside a class is a compile error, not one raised when the line runs.
        if (!s.cls) fail(1037, e.pos);
        return std::make_unique<MeNode>(e.pos);
    }
    return nullptr;
}

// Like expr(), but for the left side of an assignment. Only names, members and calls can stand
// there: a(1) = 2 passes through call(), which indexes the variable a.
ExprNodeP Compiler::target(Expr &e, Scope &s)
{
    switch (e.kind) {
    case ExprKind::Name: return name(e.lower, e.pos, s, {}, false, false, true);
    case ExprKind::Member: return member(e, s, {});
    case ExprKind::Call: return call(e, s, false, true);
    default: fail(1002, e.pos);
    }
}

// Statements that have nothing to do at run time yield null and leave no node behind.
NodeBlock Compiler::block(Block &b, Scope &s)
{
    NodeBlock out;
    for (StmtP &st : b)
        if (StmtNodeP n = stmt(*st, s)) out.push_back(std::move(n));
    return out;
}

StmtNodeP Compiler::assignment(Stmt &st, Scope &s)
{
    Expr &v = *st.value;
    // s = s & x, with x running no script code: append in place.
    if (st.kind == StmtKind::Assign && st.target->kind == ExprKind::Name && v.kind == ExprKind::Binary
        && v.op == BinaryOp::Concat && v.left->kind == ExprKind::Name && v.left->lower == st.target->lower) {
        // The shortcut needs the target's name directly left of the &. s = s & x qualifies; in s =
        // s & a & b the left operand is itself a concatenation, so the ordinary assignment is
        // used.
        ExprNodeP t = target(*st.target, s);
        ExprNodeP r = expr(*v.right, s);
        // A late name without arguments is accepted as a target besides pure ones, since it stands
        // for a plain variable.
        const auto *late = dynamic_cast<const LateNode *>(t.get());
        if (r->isPure() && (t->isPure() || (late && !late->hasArgs)))
            return std::make_unique<AppendStmt>(st.pos, unit, std::move(t), std::move(r));
        // The shortcut does not apply: the full concatenation is built, using the target and right
        // operand already compiled. It needs no comparison flags, hence the 0.
        ExprNodeP l = expr(*v.left, s);
        auto cat = makeBinary<BinaryOp::Concat>(v.pos, std::move(l), std::move(r), 0);
        return std::make_unique<AssignStmt>(st.pos, unit, std::move(t), std::move(cat), false);
    }
    ExprNodeP t = target(*st.target, s);
    // A plain assignment to a writable local stores by slot number. Set, constants, fields,
    // globals and late names use the general statement.
    if (auto *local = dynamic_cast<LocalNode *>(t.get()); local && !local->readOnly && st.kind == StmtKind::Assign)
    {
        auto n = std::make_unique<LocalAssignStmt>(st.pos, unit, local->slot, expr(v, s));
        // Decided from the form of the expression alone: x = a * 2 sets the flag, x = a & b and x
        // = f(a) do not.
        n->valueIsNumber = v.kind == ExprKind::Binary && v.op != BinaryOp::Concat;
        return n;
    }
    return std::make_unique<AssignStmt>(st.pos, unit, std::move(t), expr(v, s), st.kind == StmtKind::SetAssign);
}

StmtNodeP Compiler::stmt(Stmt &st, Scope &s)
{
    // Sets the position for errors raised before a nested expression or statement sets its own.
    at = st.pos;
    switch (st.kind) {
    case StmtKind::Assign:
    case StmtKind::SetAssign:
        return assignment(st, s);
    case StmtKind::CallStmt:
        return std::make_unique<ExprStmt>(st.pos, unit, call(*st.target, s, true, false));   // always a Call
    case StmtKind::Dim: {
        // Plain variables already got their slots when the scope was declared; only arrays need
        // work at run time.
        if (std::none_of(st.items.begin(), st.items.end(), [](const DimItem &it) { return it.isArray; }))
            return nullptr;
        // Each Dim statement has a flag slot of its own, so one that has run does not stop
        // another.
        auto n = std::make_unique<DimArraysStmt>(st.pos, unit, s.newSlot());
        for (const DimItem &it : st.items)
            if (it.isArray)
                n->items.push_back({name(it.lower, it.pos, s, {}, false, false, true), literalBounds(it)});
        return n;
    }
    case StmtKind::Const:
    case StmtKind::OptionExplicit:
    case StmtKind::Stop:
        return nullptr;   // done in the prologue
    case StmtKind::ReDim: {
        auto n = std::make_unique<ReDimStmt>(st.pos, unit);
        n->preserve = st.preserve;
        for (DimItem &it : st.items) {
            ReDimStmt::Item item;
            item.target = name(it.lower, it.pos, s, {}, false, false, true);
            // Bounds of ReDim are full expressions evaluated when the statement runs, unlike the
            // literal bounds of Dim.
            for (ExprP &b : it.bounds) item.bounds.push_back(expr(*b, s));
            n->items.push_back(std::move(item));
        }
        return n;
    }
    case StmtKind::Erase:
        return std::make_unique<EraseStmt>(st.pos, unit, name(st.items[0].lower, st.items[0].pos, s, {}, false, false, true));
    case StmtKind::If: {
        auto n = std::make_unique<IfStmt>(st.pos, unit);
        // A clause without a condition is the Else and keeps a null condition in its node.
        for (IfClause &c : st.clauses)
            n->clauses.emplace_back(c.condition ? expr(*c.condition, s) : nullptr, block(c.body, s));
        return n;
    }
    case StmtKind::SelectCase: {
        auto n = std::make_unique<SelectStmt>(st.pos, unit);
        n->selector = expr(*st.value, s);
        for (CaseClause &c : st.cases) {
            SelectStmt::Case cc;
            // The selector is the left side of each comparison, so a constant in the Case marks
            // the right one. A Case Else has no tests and gets an empty list.
            for (CaseClause::Test &t : c.tests)
                cc.tests.push_back({t.op, expr(*t.value, s), t.to ? expr(*t.to, s) : nullptr,
                                    isConstant(*t.value) ? int(automation::CompareRightIsConstant) : 0});
            cc.body = block(c.body, s);
            n->cases.push_back(std::move(cc));
        }
        return n;
    }
    case StmtKind::ForNext: {
        auto n = std::make_unique<ForStmt>(st.pos, unit);
        n->var = name(st.lower, st.pos, s, {}, false, false, true);
        // Only a writable local gives the loop a slot for its counter; for any other variable
        // counterSlot keeps its default.
        if (auto *local = dynamic_cast<LocalNode *>(n->var.get()); local && !local->readOnly)
            n->counterSlot = local->slot;
        n->start = expr(*st.value, s);
        n->limit = expr(*st.limit, s);
        if (st.step) n->step = expr(*st.step, s);
        n->body = block(st.body, s);
        return n;
    }
    case StmtKind::ForEach: {
        auto n = std::make_unique<ForEachStmt>(st.pos, unit);
        n->var = name(st.lower, st.pos, s, {}, false, false, true);
        n->collection = expr(*st.value, s);
        n->body = block(st.body, s);
        return n;
    }
    case StmtKind::DoLoop:
    case StmtKind::WhileWend: {
        auto n = std::make_unique<DoStmt>(st.pos, unit);
        n->isWend = st.kind == StmtKind::WhileWend;
        // While...Wend is compiled as a Do loop that tests before each round.
        n->test = n->isWend ? LoopTest::WhileBefore : st.test;
        // A bare Do...Loop has no condition and leaves only through an Exit, a raised error or the
        // end of the script.
        if (st.value) n->condition = expr(*st.value, s);
        n->body = block(st.body, s);
        return n;
    }
    case StmtKind::Exit:
        // Exit Function, Exit Sub and Exit Property all map to the same flow value.
        return std::make_unique<ExitStmt>(st.pos, unit,
                                          st.exitKind == ExitKind::Do ? Flow::ExitDo
                                          : st.exitKind == ExitKind::For ? Flow::ExitFor : Flow::ExitProc);
    case StmtKind::OnErrorResumeNext:
        return std::make_unique<OnErrorStmt>(st.pos, unit, true);
    case StmtKind::OnErrorGoto0:
        return std::make_unique<OnErrorStmt>(st.pos, unit, false);
    case StmtKind::With: {
        const int slot = s.newSlot();
        // The object is compiled before its slot is pushed, so in a nested With .b the .b still
        // refers to the outer object. The slot is popped after the body for the same reason.
        auto n = std::make_unique<WithStmt>(st.pos, unit, slot, expr(*st.value, s));
        s.withSlots.push_back(slot);
        n->body = block(st.body, s);
        s.withSlots.pop_back();
        return n;
    }
    }
    return nullptr;
}

// Compiles a whole unit. All declarations come before any body, so a procedure can use a class,
// procedure or Dim that stands further down.
std::unique_ptr<Procedure> Compiler::program(Program &prog)
{
    auto top = std::make_unique<Procedure>();
    top->unit = unit;
    top->name = QStringLiteral("<global>");

    for (ClassDeclP &c : prog.classes) declareClass(*c);
    std::vector<std::pair<ProcDecl *, Procedure *>> procWork;
    for (ProcDeclP &pd : prog.procs) {
        if (pending.contains(pd->lower)) fail(1041, pd->pos);
        auto p = newProcedure(*pd);
        GlobalEntry e;
        e.kind = GlobalEntry::Procedure;
        e.procedure = p.get();
        pending.insert(pd->lower, e);
        procWork.emplace_back(pd.get(), p.get());
        newOrder.push_back(p.get());
        newProcs.push_back(std::move(p));
    }
    // Comes after classes and procedures, so a Dim with the name of one of them is found to be a
    // duplicate. It must also precede the bodies: otherwise a name they use would be compiled as
    // unknown instead of as the global.
    declareTopLevel(prog.statements);

    for (auto &[decl, cls] : classWork) {
        for (size_t i = 0; i < decl->procs.size(); ++i)
            compileProc(*decl->procs[i], *cls->procedures[i], cls);
    }
    for (auto &[decl, p] : procWork) compileProc(*decl, *p, nullptr);

    // Top-level variables are globals, so this scope has no named locals; its slots serve With
    // objects and the flags of Dim.
    Scope s;
    s.proc = top.get();
    s.topLevel = true;
    NodeBlock body;
    prologue(prog.statements, s, body);
    NodeBlock rest = block(prog.statements, s);
    for (auto &n : rest) body.push_back(std::move(n));
    top->body = std::move(body);

    // Everything compiled: make it visible.
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (it->kind == GlobalEntry::Procedure) {
            // A procedure defined again leaves its old place in the order and is added at the end.
            // The old object stays in rt.procedures, since call nodes compiled earlier hold a
            // pointer to it.
            if (const GlobalEntry *old = rt.findGlobal(it.key()); old && old->kind == GlobalEntry::Procedure)
                std::erase(rt.procedureOrder, old->procedure);
        }
        rt.globalNames.insert(it.key(), *it);
    }
    for (auto &p : newProcs) rt.procedures.push_back(std::move(p));
    // Taken from newOrder because walking the hash table above gives no useful order.
    for (Procedure *p : newOrder) rt.procedureOrder.push_back(p);
    for (auto &c : newClasses) rt.classes.push_back(std::move(c));
    return top;
}

// Compiles one expression into a procedure whose single statement stores the value. The scope is
// not top level, so an unknown name falls back to a slot of this procedure and creates no global.
std::unique_ptr<Procedure> Compiler::expression(Expr &e)
{
    auto top = std::make_unique<Procedure>();
    top->unit = unit;
    top->pos = e.pos;
    Scope s;
    s.proc = top.get();
    top->body.push_back(std::make_unique<ResultStmt>(e.pos, unit, expr(e, s)));
    return top;
}

// An error raised while compiling (a constant that overflows when folded, a host object
// failing to answer for its names, memory running out) is a compile error of the line
// being compiled.
template<typename F>
std::unique_ptr<Procedure> Compiler::guarded(F &&body)
{
    // A ScriptException from fail() matches neither handler and passes through with its own
    // position.
    try {
        return body();
    } catch (const automation::AutomationError &e) {
        throw ScriptException{e.number(), e.description(), {}, at.line, at.column};
    } catch (const std::bad_alloc &) {
        // Built only to obtain the number and description that belong to running out of memory.
        const automation::AutomationError e(automation::Errors::OutOfMemory);
        throw ScriptException{e.number(), e.description(), {}, at.line, at.column};
    }
}

} // namespace

std::unique_ptr<Procedure> ScriptCompiler::compileProgram(ScriptRuntime &rt, Program &program, int unit)
{
    Compiler c(rt, unit, program.optionExplicit);
    return c.guarded([&] { return c.program(program); });
}

// Names are never explicit here, since a lone expression carries no Option Explicit of its own.
std::unique_ptr<Procedure> ScriptCompiler::compileExpression(ScriptRuntime &rt, Expr &expression, int unit)
{
    Compiler c(rt, unit, false);
    return c.guarded([&] { return c.expression(expression); });
}

} // namespace script
