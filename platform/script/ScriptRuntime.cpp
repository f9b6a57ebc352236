/*
 * Runs compiled VBScript procedures and keeps the state they share: globals, error fields, call
 * depth, stop flag and deadline. A call builds a frame of variable pointers, executes the body
 * through execBlock, and gives an escaping automation error the position of the failing statement.
 * execBlock hands errors caught under On Error Resume Next to setError. Interruptions travel as a
 * separate exception type, so that handler lets them through.
 */
#include "platform/script/ScriptRuntime.h"

#include "platform/automation/Conversions.h"
#include "platform/script/ErrObject.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptObject.h"

#include <QDateTime>

namespace script {

using automation::raiseError;
namespace Errors = automation::Errors;

namespace {
constexpr int MaxDepth = 1000;
// Counts slot 0 too: a result plus 11 parameters and locals stay on the stack, a 13th slot moves
// them to the heap.
constexpr int Inline = 12;
const QString runtimeSource = QStringLiteral("Microsoft VBScript runtime error");
}

void ExprNode::assign(Frame &, Variant, bool)
{
    raiseError(501);
}

bool isTrue(const Variant &v)
{
    switch (v.type()) {
    case automation::VarType::Boolean: return v.boolValue();
    case automation::VarType::Null: return false;
    case automation::VarType::Integer: return v.integerValue() != 0;
    case automation::VarType::Long: return v.longValue() != 0;
    default: return automation::CBool(v);
    }
}

std::atomic<std::uint32_t> ScriptRuntime::classEpoch{0};

Variant invokeMember(const Variant &object, const QString &name, int flags, automation::Arguments args,
                     MemberCache *cache, bool objectHeld)
{
    if (!object.isObject()) raiseError(Errors::ObjectRequired);
    automation::DispatchObject *o = object.objectRef().get();
    if (!o) raiseError(Errors::ObjectVariableNotSet);
    const ObjectRef keep = objectHeld ? ObjectRef() : object.objectRef();
    automation::DispId id;
    // A null member set bypasses the cache. The epoch is read before the lookup, so an entry made
    // while some runtime ends carries the old number and misses next time.
    const void *set = cache ? o->memberSet() : nullptr;
    const std::uint32_t epoch = set ? ScriptRuntime::classEpoch.load(std::memory_order_relaxed) : 0;
    if (set && set == cache->set && epoch == cache->epoch) {
        id = cache->id;
    } else {
        id = name.isEmpty() ? o->memberId(QStringView()) : o->memberId(name);
        if (id == automation::DispIdUnknown) raiseError(Errors::NotSupported);
        if (set) *cache = {set, epoch, id};
    }
    return o->invoke(id, flags, args);
}

ScriptRuntime::ScriptRuntime(const ScriptLibrary &lib) : library(lib)
{
    errObject = ObjectRef(new ErrObject(this));
}

ScriptRuntime::~ScriptRuntime()
{
    static_cast<ErrObject *>(errObject.get())->detach();
    // Invalidates entries in every call site's cache, as a later class could get the same address
    // as one destroyed here.
    classEpoch.fetch_add(1, std::memory_order_relaxed);
    automation::DispatchObject::memberSetsEnded();
}

void ScriptRuntime::detachObjects()
{
    // Iterates over a copy, so objects that unregister while being detached cannot disturb the
    // loop.
    const auto objects = m_objects;
    m_objects.clear();
    for (ScriptObject *o : objects) o->detach();
}

Variant *ScriptRuntime::newGlobal()
{
    // A deque keeps existing elements in place when it grows at the end, so addresses already
    // given to compiled nodes stay valid.
    globals.emplace_back();
    return &globals.back();
}

const GlobalEntry *ScriptRuntime::findGlobal(const QString &lower) const
{
    const auto it = globalNames.constFind(lower);
    return it == globalNames.cend() ? nullptr : &*it;
}

const NamedObject *ScriptRuntime::findGlobalMember(const QString &lower) const
{
    // The first match in list order wins when several objects have the name.
    for (const NamedObject &n : namedObjects) {
        if (!n.membersAsGlobals || !n.slot->isObject() || !n.slot->objectRef()) continue;
        if (n.slot->objectRef()->memberId(lower) != automation::DispIdUnknown) return &n;
    }
    return nullptr;
}

Variant ScriptRuntime::call(const Procedure &p, ScriptObject *me, Variant *const *args, int argc)
{
    poll();
    // Errors raised before the try block carry no position; an enclosing call gives them that of
    // its own current statement.
    if (argc != p.argumentCount()) raiseError(Errors::WrongArgumentCount);
    if (depth >= MaxDepth) raiseError(28);
    const int n = p.slotCount;
    VariantBuffer<Inline> storage(n);
    Variant *store = storage.data();
    Variant *varsInline[Inline];
    std::unique_ptr<Variant *[]> varsHeap;
    Variant **vars = varsInline;
    if (n > Inline) {
        varsHeap.reset(new Variant *[n]);
        vars = varsHeap.get();
    }
    // With two parameters and slotCount 4, vars[0] is the result, vars[1] and vars[2] the
    // parameters, vars[3] a local. A by-reference entry points at the caller's variable, leaving
    // its store element unused.
    vars[0] = &store[0];
    for (int i = 0; i < argc; ++i) {
        if (p.byRef[i]) {
            vars[i + 1] = args[i];
        } else {
            store[i + 1] = *args[i];
            vars[i + 1] = &store[i + 1];
        }
    }
    for (int i = argc + 1; i < n; ++i) vars[i] = &store[i];
    // The body may drop the last other reference to its own object.
    const ObjectRef keepMe = me ? ObjectRef(me) : ObjectRef();
    Frame f;
    f.rt = this;
    f.vars = vars;
    f.me = me;
    ++depth;
    try {
        execBlock(p.body, f);
    } catch (const ScriptRuntimeError &) {
        --depth;
        throw;
    } catch (const AutomationError &e) {
        --depth;
        const StmtNode *s = f.current;
        throw ScriptRuntimeError(e, s ? s->pos : p.pos, s ? s->unit : p.unit);
    } catch (...) {
        --depth;
        throw;
    }
    --depth;
    return std::move(store[0]);
}

ObjectRef ScriptRuntime::newObject(ScriptClass &cls)
{
    auto *o = new ScriptObject(this, &cls);
    // Taken before Initialize runs: call() takes and releases a reference of its own, which would
    // otherwise be the last.
    ObjectRef ref(o);
    if (cls.initialize) call(*cls.initialize, o, nullptr, 0);
    return ref;
}

void ScriptRuntime::setError(const AutomationError &e)
{
    m_errNumber = e.number();
    m_errDescription = e.description();
    m_errSource = e.source().isEmpty() ? runtimeSource : e.source();
    // The flag protects the help fields for one error only; the next one clears them.
    if (!m_helpFromRaise) {
        m_errHelpFile.clear();
        m_errHelpContext = 0;
    }
    m_helpFromRaise = false;
}

void ScriptRuntime::clearError()
{
    m_errNumber = 0;
    m_errDescription.clear();
    m_errSource.clear();
    m_errHelpFile.clear();
    m_errHelpContext = 0;
    m_helpFromRaise = false;
}

void ScriptRuntime::setErrorHelp(const QString &file, std::int32_t context, bool forRaise)
{
    m_errHelpFile = file;
    m_errHelpContext = context;
    m_helpFromRaise = forRaise;
}

void ScriptRuntime::setErrorFields(int number, const QString &description, const QString &source)
{
    m_errNumber = number;
    m_errDescription = description;
    m_errSource = source;
}

void ScriptRuntime::pollSlow()
{
    if (m_stop.load(std::memory_order_relaxed)) throw ScriptInterrupted{false};
    // With a deadline set, the clock is read once per 4096 polls.
    m_pollCountdown = 4096;
    if (m_hasDeadline && QDateTime::currentMSecsSinceEpoch() >= m_deadline) throw ScriptInterrupted{true};
}

void ScriptRuntime::setDeadline(qint64 msecsSinceEpoch)
{
    m_hasDeadline = msecsSinceEpoch > 0;
    m_deadline = msecsSinceEpoch;
    // Makes the very next poll check the clock.
    m_pollCountdown = 0;
}

void ScriptRuntime::clearStop()
{
    // Until this runs, every poll after a stop request throws again.
    m_stop.store(false, std::memory_order_relaxed);
}

} // namespace script
