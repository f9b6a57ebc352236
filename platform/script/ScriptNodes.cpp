#include "platform/script/ScriptNodes.h"

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Enumerator.h"

namespace script::nodes {

ValueArgs::ValueArgs(Frame &f, Args &args, bool withWriteBack, int extra)
    : m_count(int(args.size()) + extra), m_values(m_count), m_writeBack(withWriteBack)
{
    if (withWriteBack) {
        if (m_count > Inline) {
            m_addrHeap.assign(m_count, nullptr);
            m_addresses = m_addrHeap.data();
        } else {
            for (int i = 0; i < m_count; ++i) m_addr[i] = nullptr;
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        ExprNode *a = args[i].get();
        if (!a) {
            m_values[i] = Variant::missing();
            continue;
        }
        if (withWriteBack) {
            if (Variant *p = a->address(f)) {
                m_values[i] = *p;
                m_addresses[i] = p;
                continue;
            }
        }
        m_values[i] = a->eval(f);
    }
}

void ValueArgs::writeBack(Frame &f, Args &args)
{
    if (!m_writeBack) return;
    // Addresses are taken again: the call may have run code that moved nothing, but a
    // frame's vars and the globals never move, so the first address still holds.
    (void)f;
    for (size_t i = 0; i < args.size(); ++i)
        if (m_addresses[i]) *m_addresses[i] = m_values[i];
}

RefArgs::RefArgs(Frame &f, Args &args, const std::vector<bool> *byRef)
    : m_count(int(args.size())), m_temps(m_count)
{
    if (m_count > Inline) {
        m_pheap.reset(new Variant *[m_count]);
        m_ptrs = m_pheap.get();
    }
    for (int i = 0; i < m_count; ++i) {
        ExprNode *a = args[i].get();
        if (!a) {
            m_temps[i] = Variant::missing();
            m_ptrs[i] = &m_temps[i];
            continue;
        }
        const bool ref = !byRef || (size_t(i) < byRef->size() && (*byRef)[i]);
        if (ref) {
            if (Variant *p = a->address(f)) {
                m_ptrs[i] = p;
                continue;
            }
        }
        ExprNode::ElementPlace place;
        m_temps[i] = ref ? a->evalForRef(f, place) : a->eval(f);
        m_ptrs[i] = &m_temps[i];
        if (place.array) m_elements.emplace_back(i, place);
    }
}

// Array elements get what the procedure left in them, at the indexes they had when the call
// began (evaluated once). An array the procedure took away or shrank keeps nothing of it.
void RefArgs::writeBack(Frame &, Args &)
{
    for (auto &[i, place] : m_elements) {
        if (!place.array->isArray()) continue;
        Variant &element = place.array->arrayValue().at(std::span<const std::int32_t>(place.index, size_t(place.count)));
        const bool isObject = m_temps[i].isObject();
        letOrSet(element, std::move(m_temps[i]), isObject);
    }
    m_elements.clear();
}

} // namespace script::nodes

namespace script::nodes {

namespace {

std::int32_t toIndex(const Variant &v)
{
    if (v.type() == automation::VarType::Integer) return v.integerValue();
    if (v.type() == automation::VarType::Long) return v.longValue();
    return automation::CLng(v);
}

// Indexes of an array element from argument values.
struct Indexes {
    explicit Indexes(ValueArgs &a, int n)
    {
        if (n > 8) raiseError(Errors::SubscriptOutOfRange);
        for (int i = 0; i < n; ++i) {
            if (a[i].isMissing()) raiseError(Errors::SubscriptOutOfRange);
            idx[i] = toIndex(a[i]);
        }
        count = n;
    }
    std::span<const std::int32_t> span() const { return {idx, size_t(count)}; }
    std::int32_t idx[8];
    int count = 0;
};

bool matches(BinaryOp op, automation::CompareResult r)
{
    using automation::CompareResult;
    if (r == CompareResult::Null) return false;
    switch (op) {
    case BinaryOp::Eq: return r == CompareResult::Equal;
    case BinaryOp::Ne: return r != CompareResult::Equal;
    case BinaryOp::Lt: return r == CompareResult::Less;
    case BinaryOp::Gt: return r == CompareResult::Greater;
    case BinaryOp::Le: return r != CompareResult::Greater;
    case BinaryOp::Ge: return r != CompareResult::Less;
    default: return false;
    }
}

Variant numeric(const Variant &v)
{
    if (v.isNumericType()) return v;
    if (v.isNull()) raiseError(Errors::InvalidUseOfNull);
    return Variant(automation::CDbl(v));
}

constexpr int GetFlags = automation::InvokeMethod | automation::InvokePropertyGet;

// Runs a block's head. Under On Error Resume Next an error in it is recorded and the
// result is true: the code goes on with the statement after the head, the block's first.
template<typename Head>
bool headFails(Frame &f, Head &&head)
{
    if (!f.resumeNext) {
        head();
        return false;
    }
    try {
        head();
        return false;
    } catch (const AutomationError &e) {
        f.rt->setError(e);
        return true;
    }
}

// A loop whose head failed runs its body once; its Next then fails with error (the
// loop was never set up), recorded as Resume Next does.
Flow bodyOnce(const NodeBlock &body, Frame &f, int error);

} // namespace

Variant BuiltinCallNode::eval(Frame &f)
{
    ValueArgs a(f, args, false);
    return builtin->function(*f.rt->engine, a.span());
}

ExprNodeP builtinCall(SourcePos p, const Builtin *b, Args a)
{
    if (b->intrinsic == Intrinsic::Mid) return std::make_unique<MidNode>(p, b, std::move(a));
    return std::make_unique<BuiltinCallNode>(p, b, std::move(a));
}

bool MidNode::evalRange(Frame &f, MidRange &range, bool &isNull)
{
    if (builtin->intrinsic != Intrinsic::Mid) return false;
    for (const auto &a : args)
        if (!a) return false;
    // The arguments in order, each a value of its own, as the call would get them.
    Variant text = args[0]->eval(f);
    Variant start;
    args[1]->evalInto(f, start);
    // The length is read where it is stored unless the start is an object, whose default
    // value (taken first) may run code that assigns to the length's variable.
    Variant tmp;
    const Variant *length = nullptr;
    if (args.size() > 2) {
        length = &args[2]->value(f, tmp);
        if (start.isObject() && length != &tmp) {
            tmp = *length;
            length = &tmp;
        }
    }
    isNull = !midRange(text, start, length, range);
    return true;
}

Variant MidNode::eval(Frame &f)
{
    MidRange r;
    bool isNull = false;
    if (!evalRange(f, r, isNull)) return BuiltinCallNode::eval(f);
    return isNull ? Variant::null() : midValue(r);
}

bool MidNode::textPiece(Frame &f, Variant &holder, QStringView &text)
{
    MidRange r;
    bool isNull = false;
    if (!evalRange(f, r, isNull)) return ExprNode::textPiece(f, holder, text);
    if (isNull) {
        holder = Variant::null();
        return false;
    }
    text = QStringView(r.text).mid(r.from, r.count);
    holder = Variant(std::move(r.text));   // the same characters: text stays valid
    return true;
}

Variant IndexNode::get(Frame &f, ElementPlace *place)
{
    const int n = int(args.size());
    Variant tmp;
    Variant *variable = base->address(f);
    const Variant *v = variable;
    if (!v) {
        tmp = base->eval(f);
        v = &tmp;
    }
    // The arguments once, after the base; an object's default member may assign to them.
    const bool isObject = v->isObject();
    ValueArgs a(f, args, isObject);
    if (v->isArray()) {
        const Indexes idx(a, n);
        Variant element = v->arrayValue().at(idx.span());
        if (place && variable) {
            place->array = variable;
            place->count = idx.count;
            std::copy(idx.idx, idx.idx + idx.count, place->index);
        }
        return element;
    }
    if (v->isObject()) {
        const Variant obj = *v;
        Variant r = invokeMember(obj, QString(), GetFlags, a.span(), nullptr, true);
        a.writeBack(f, args);
        return r;
    }
    if (n == 0) return *v;
    raiseError(Errors::TypeMismatch);
}

Variant *IndexNode::address(Frame &)
{
    return nullptr;
}

void IndexNode::assign(Frame &f, Variant value, bool isSet)
{
    const int n = int(args.size());
    ValueArgs a(f, args, false, 1);
    Variant *p = base->address(f);
    if (p && p->isArray()) {
        Indexes idx(a, n);
        letOrSet(p->arrayValue().at(idx.span()), std::move(value), isSet);
        return;
    }
    Variant obj = p ? *p : base->eval(f);
    if (obj.isObject()) {
        a[n] = std::move(value);
        invokeMember(obj, QString(), isSet ? automation::InvokePropertyPutRef : automation::InvokePropertyPut, a.span());
        return;
    }
    if (obj.isArray()) return;   // an element of a copy: nothing to keep
    raiseError(Errors::TypeMismatch);
}

// The object of a member call: used where it is stored when no argument can change it
// there, else a copy. held: it keeps its reference through the call without another one.
const Variant &MemberNode::target(Frame &f, Variant &copy, bool &held)
{
    const Variant *o = &copy;
    if (!argsPure) {
        copy = object->eval(f);
        held = true;
    } else {
        o = &object->value(f, copy);
        held = o == &copy || object->heldInPlace;
    }
    if (!o->isObject() && !objectName.isEmpty())
        throw automation::AutomationError(Errors::ObjectRequired,
                                          automation::AutomationError::standardDescription(Errors::ObjectRequired)
                                              + QStringLiteral(": '") + objectName + QLatin1Char('\''));
    return *o;
}

Variant MemberNode::eval(Frame &f)
{
    Variant copy;
    bool held;
    const Variant &o = target(f, copy, held);
    ValueArgs a(f, args, true);
    Variant r = invokeMember(o, name, GetFlags, a.span(), &cache, held);
    a.writeBack(f, args);
    return r;
}

void MemberNode::assign(Frame &f, Variant v, bool isSet)
{
    Variant copy;
    bool held;
    const Variant &o = target(f, copy, held);
    ValueArgs a(f, args, false, 1);
    a[int(args.size())] = std::move(v);
    invokeMember(o, name, isSet ? automation::InvokePropertyPutRef : automation::InvokePropertyPut, a.span(), &cache,
                 held);
}

Variant GlobalMemberNode::eval(Frame &f)
{
    ValueArgs a(f, args, true);
    Variant r = invokeMember(*object, name, GetFlags, a.span(), &cache, true);
    a.writeBack(f, args);
    return r;
}

void GlobalMemberNode::assign(Frame &f, Variant v, bool isSet)
{
    ValueArgs a(f, args, false, 1);
    a[int(args.size())] = std::move(v);
    invokeMember(*object, name, isSet ? automation::InvokePropertyPutRef : automation::InvokePropertyPut,
                 a.span(), &cache, true);
}

ExprNode *LateNode::bind(Frame &f, bool forAssign)
{
    if (bound) return bound.get();
    bound = bindLate(f, lower, pos, args, hasArgs);
    if (bound) return bound.get();
    if (hasArgs) {
        // An implicit local of the procedure, indexed or called for its default member.
        if (fallbackSlot < 0) raiseError(Errors::TypeMismatch);
        bound = std::make_unique<IndexNode>(pos, std::make_unique<LocalNode>(pos, fallbackSlot, false), std::move(args));
        boundToFallback = true;
        return bound.get();
    }
    if (fallbackSlot == -1) raiseError(500);
    if (callContext && !forAssign) raiseError(Errors::TypeMismatch);
    if (fallbackSlot == CreateGlobal) {
        // An implicit global comes into being when the top level first uses it.
        GlobalEntry e;
        e.slot = f.rt->newGlobal();
        f.rt->globalNames.insert(lower, e);
        bound = std::make_unique<GlobalNode>(pos, e.slot, false);
        return bound.get();
    }
    bound = std::make_unique<LocalNode>(pos, fallbackSlot, false);
    boundToFallback = true;
    return bound.get();
}

ExprNodeP bindLate(Frame &f, const QString &lower, SourcePos pos, Args &args, bool hasArgs)
{
    ScriptRuntime &rt = *f.rt;
    if (const GlobalEntry *g = rt.findGlobal(lower)) {
        switch (g->kind) {
        case GlobalEntry::Variable:
        case GlobalEntry::Constant:
        case GlobalEntry::NamedObject: {
            ExprNodeP var = std::make_unique<GlobalNode>(pos, g->slot, g->kind != GlobalEntry::Variable);
            if (!hasArgs) return var;
            return std::make_unique<IndexNode>(pos, std::move(var), std::move(args));
        }
        case GlobalEntry::Procedure:
            return std::make_unique<ProcCallNode>(pos, g->procedure, std::move(args));
        case GlobalEntry::Class:
            return std::make_unique<ThrowNode>(pos, Errors::TypeMismatch);
        }
    }
    if (!hasArgs) {
        if (const Variant *c = rt.library.constant(lower)) return std::make_unique<LiteralNode>(pos, *c);
    }
    if (const Builtin *b = rt.library.function(lower)) {
        const int n = int(args.size());
        if (n < b->minArgs || (b->maxArgs >= 0 && n > b->maxArgs))
            return std::make_unique<ThrowNode>(pos, Errors::WrongArgumentCount);
        return builtinCall(pos, b, std::move(args));
    }
    if (const NamedObject *n = rt.findGlobalMember(lower))
        return std::make_unique<GlobalMemberNode>(pos, n->slot, lower, std::move(args));
    return nullptr;
}

Variant NewNode::eval(Frame &f)
{
    // The built-in class comes first: a script's own class of that name is never made.
    if (lower == u"regexp") return Variant(automation::CreateObject(QStringLiteral("VBScript.RegExp")));
    const GlobalEntry *g = f.rt->findGlobal(lower);
    if (!g || g->kind != GlobalEntry::Class) raiseError(506);
    return Variant(f.rt->newObject(*g->cls));
}

Flow AppendStmt::exec(Frame &f)
{
    Variant held;
    QStringView text;
    const bool isText = value->textPiece(f, held, text);
    Variant *p = target->address(f);
    // The variable's own text grows in place; text it shares with another is copied first.
    if (p && p->isString()) {
        if (isText) {
            p->stringValue().append(text);
            return Flow::Normal;
        }
        if (!held.isNull() && !held.isObject() && !held.isArray()) {
            p->stringValue().append(automation::CStr(held));
            return Flow::Normal;
        }
    }
    if (isText && text.size() != held.stringValue().size()) held = Variant(text.toString());
    const Variant current = p ? *p : target->eval(f);
    target->assign(f, automation::concatenate(current, held), false);
    return Flow::Normal;
}

Flow SelectStmt::exec(Frame &f)
{
    // A failing selector skips every case; a failing test goes on with its case's statements.
    Variant sel;
    if (headFails(f, [&] { sel = selector->eval(f); })) return Flow::Normal;
    for (Case &c : cases) {
        bool match = c.tests.empty();
        for (Test &t : c.tests) {
            match = headFails(f, [&] {
                const Variant v = t.value->eval(f);
                if (t.to) {
                    const Variant hi = t.to->eval(f);
                    match = matches(BinaryOp::Ge, automation::compare(sel, v, t.flags))
                         && matches(BinaryOp::Le, automation::compare(sel, hi, t.flags));
                } else {
                    match = matches(t.op, automation::compare(sel, v, t.flags));
                }
            }) || match;
            if (match) break;
        }
        if (match) return execBlock(c.body, f);
    }
    return Flow::Normal;
}

Flow ForStmt::exec(Frame &f)
{
    Variant last, by;
    try {
        const Variant first = numeric(start->eval(f));
        last = numeric(limit->eval(f));
        by = step ? numeric(step->eval(f)) : Variant(std::int16_t(1));
        var->assign(f, first, false);
    } catch (const AutomationError &e) {
        if (!f.resumeNext) throw;
        f.rt->setError(e);
        return bodyOnce(body, f, 92);
    }
    const bool down = automation::compare(by, Variant(std::int16_t(0))) == automation::CompareResult::Less;
    const bool whole = isWhole(last) && isWhole(by);
    const qint64 lastValue = whole ? wholeValue(last) : 0;
    const qint64 byValue = whole ? wholeValue(by) : 0;
    const bool byInteger = by.type() == automation::VarType::Integer;
    for (;;) {
        f.rt->poll();
        Variant *p = counterSlot >= 0 ? f.vars[counterSlot] : var->address(f);
        Variant tmp;
        const Variant &cur = p ? *p : (tmp = var->eval(f), tmp);
        bool done;
        if (whole && isWhole(cur)) {
            const qint64 c = wholeValue(cur);
            done = down ? c < lastValue : c > lastValue;
        } else {
            const auto cmp = automation::compare(cur, last);
            done = cmp == automation::CompareResult::Null
                || (down ? cmp == automation::CompareResult::Less : cmp == automation::CompareResult::Greater);
        }
        if (done) break;
        const Flow fl = execBlock(body, f);
        if (fl == Flow::ExitFor) break;
        if (fl != Flow::Normal) return fl;
        f.current = this;
        p = counterSlot >= 0 ? f.vars[counterSlot] : var->address(f);
        if (p && whole && isWhole(*p)) {
            setIntegerResult(*p, byInteger && p->type() == automation::VarType::Integer, wholeValue(*p) + byValue);
            continue;
        }
        Variant next = automation::add(p ? *p : var->eval(f), by);
        if (p) *p = std::move(next);
        else var->assign(f, std::move(next), false);
    }
    return Flow::Normal;
}

Flow ForEachStmt::exec(Frame &f)
{
    Variant c;
    decltype(automation::Enumerator::forEach(c)) en;
    if (headFails(f, [&] { c = collection->eval(f); en = automation::Enumerator::forEach(c); }))
        return bodyOnce(body, f, Errors::NotACollection);
    Variant el;
    while (en->next(el)) {
        f.rt->poll();
        const bool isObject = el.isObject();
        var->assign(f, el, isObject);
        const Flow fl = execBlock(body, f);
        if (fl == Flow::ExitFor) return Flow::Normal;
        if (fl != Flow::Normal) return fl;
        f.current = this;
    }
    var->assign(f, Variant(), false);   // a loop that ran to its end leaves the variable Empty
    return Flow::Normal;
}

Flow DoStmt::exec(Frame &f)
{
    // The loop goes on while the test gives goOn. Under On Error Resume Next a failing test
    // before the body enters it; one after the body leaves the loop.
    auto passes = [&](bool goOn, bool onError) {
        bool value = false;
        if (headFails(f, [&] { value = isTrue(condition->eval(f)); })) return onError;
        return value == goOn;
    };
    for (;;) {
        f.rt->poll();
        if (test == LoopTest::WhileBefore && !passes(true, true)) break;
        if (test == LoopTest::UntilBefore && !passes(false, true)) break;
        const Flow fl = execBlock(body, f);
        if (fl == Flow::ExitDo && !isWend) break;
        if (fl != Flow::Normal) return fl;
        f.current = this;
        if (test == LoopTest::WhileAfter && !passes(true, false)) break;
        if (test == LoopTest::UntilAfter && !passes(false, false)) break;
    }
    return Flow::Normal;
}

Flow ReDimStmt::exec(Frame &f)
{
    for (Item &it : items) {
        Variant *p = it.target->address(f);
        if (!p) raiseError(501);
        // A fixed array is refused before the new bounds are read, unless its elements are to be kept.
        if (!preserve && p->isArray() && p->arrayValue().isFixed()) raiseError(Errors::ArrayFixedOrLocked);
        std::vector<std::int32_t> bounds;
        for (auto &b : it.bounds) bounds.push_back(automation::CLng(b->eval(f)));
        if (p->isArray()) {
            automation::VariantArray &a = p->arrayValue();
            if (a.isFixed()) raiseError(Errors::ArrayFixedOrLocked);
            a.redim(bounds, preserve);
        } else {
            *p = Variant(automation::VariantArray(bounds));
        }
    }
    return Flow::Normal;
}

Flow EraseStmt::exec(Frame &f)
{
    Variant *p = target->address(f);
    if (!p || !p->isArray()) raiseError(Errors::TypeMismatch);
    p->arrayValue().erase();
    return Flow::Normal;
}

namespace {

Flow bodyOnce(const NodeBlock &body, Frame &f, int error)
{
    const Flow fl = execBlock(body, f);
    if (fl == Flow::ExitFor) return Flow::Normal;
    if (fl == Flow::Normal && f.resumeNext) f.rt->setError(AutomationError(error));
    return fl;
}

class StatementValueNode : public ExprNode
{
public:
    StatementValueNode(SourcePos p, ExprNodeP c) : ExprNode(p), call(std::move(c)) {}
    Variant eval(Frame &f) override
    {
        call->eval(f);
        raiseError(Errors::TypeMismatch);
    }
    ExprNodeP call;
};

} // namespace

ExprNodeP statementValue(SourcePos p, ExprNodeP call)
{
    return std::make_unique<StatementValueNode>(p, std::move(call));
}

} // namespace script::nodes
