/*
 * Backs each instance of a script class with a row of field values and routes member access to
 * those fields or to compiled procedures in the runtime. A caller turns a name into an id with
 * memberId and passes it to invoke, which unpacks the arguments and goes on to getMember or
 * putMember; code that knows the member index calls those two directly. The object is registered
 * with the runtime from construction to destruction. Once detach clears the runtime and class
 * pointers, member calls raise an error, while the field values stay.
 */
#include "platform/script/ScriptObject.h"

#include "platform/automation/Conversions.h"

namespace script {

using automation::raiseError;
namespace Errors = automation::Errors;

ScriptObject::ScriptObject(ScriptRuntime *rt, ScriptClass *cls)
    : m_rt(rt), m_cls(cls), m_className(cls->name)
{
    // One slot per declared field, at the same index as in the class, so m.field can index it
    // directly.
    fields.resize(cls->fields.size());
    for (size_t i = 0; i < cls->fields.size(); ++i) {
        const auto &fd = cls->fields[i];
        if (fd.isArray) {
            automation::VariantArray a = fd.bounds.empty() ? automation::VariantArray()
                                                           : automation::VariantArray(fd.bounds);
            // "a(5)" becomes a fixed array at once; "a()" starts empty and is not fixed.
            a.setFixed(!fd.bounds.empty());
            fields[i] = Variant(std::move(a));
        }
    }
    rt->registerObject(this);
}

ScriptObject::~ScriptObject()
{
    // detach clears m_rt, so an object that outlives the runtime does not call into it here.
    if (m_rt) m_rt->unregisterObject(this);
}

QString ScriptObject::className() const
{
    // Kept as a copy because m_cls is null after detach.
    return m_className;
}

automation::DispId ScriptObject::memberId(QStringView name) const
{
    if (!m_cls) return automation::DispIdUnknown;
    // An empty name asks for the default member.
    if (name.isEmpty()) return m_cls->defaultMember >= 0 ? automation::DispIdValue : automation::DispIdUnknown;
    const auto it = m_cls->memberIndex.constFind(name.toString().toLower());
    // A private member looks the same as a missing one from outside.
    if (it == m_cls->memberIndex.cend() || !m_cls->members[*it].isPublic) return automation::DispIdUnknown;
    // Ids are the member index plus one: member 0 has id 1. invoke and memberKind subtract it
    // again.
    return *it + 1;
}

automation::MemberKind ScriptObject::memberKind(automation::DispId id) const
{
    if (!m_cls) return automation::MemberKind::Unknown;
    const int member = id == automation::DispIdValue ? m_cls->defaultMember : id - 1;
    if (member < 0 || member >= int(m_cls->members.size())) return automation::MemberKind::Unknown;
    const ScriptClass::Member &m = m_cls->members[size_t(member)];
    // A field, or a Property Get without parameters, is read as a value.
    if (m.field >= 0 || (!m.method && m.get && m.get->argumentCount() == 0))
        return automation::MemberKind::Value;
    return automation::MemberKind::Callable;
}

Variant ScriptObject::invoke(automation::DispId id, int flags, automation::Arguments args)
{
    if (!m_cls) raiseError(Errors::NotSupported);
    const int member = id == automation::DispIdValue ? m_cls->defaultMember : id - 1;
    if (member < 0 || member >= int(m_cls->members.size())) raiseError(Errors::NotSupported);
    Variant *ptrs[16];
    std::vector<Variant *> many;
    Variant **p = ptrs;
    // Up to 16 arguments need no heap allocation.
    if (args.size() > 16) { many.resize(args.size()); p = many.data(); }
    for (size_t i = 0; i < args.size(); ++i) p[i] = &args[i];
    if (flags & (automation::InvokePropertyPut | automation::InvokePropertyPutRef)) {
        if (args.empty()) raiseError(Errors::WrongArgumentCount);
        // In a put the last argument is the new value and the rest are subscripts: (3, "x") stores
        // "x" with argc 1.
        putMember(member, p, int(args.size()) - 1, args.back(),
                  (flags & automation::InvokePropertyPutRef) != 0, false);
        return Variant();
    }
    return getMember(member, p, int(args.size()), false);
}

static Variant indexInto(Variant &v, Variant *const *args, int argc)
{
    if (v.isArray()) {
        std::int32_t idx[8];
        if (argc > 8) raiseError(Errors::SubscriptOutOfRange);
        for (int i = 0; i < argc; ++i) idx[i] = automation::CLng(*args[i]);
        return v.arrayValue().at(std::span<const std::int32_t>(idx, argc));
    }
    // Not an array, so the arguments go to the value's default member.
    std::vector<Variant> a;
    for (int i = 0; i < argc; ++i) a.push_back(*args[i]);
    return invokeMember(v, QString(), automation::InvokeMethod | automation::InvokePropertyGet, a);
}

Variant ScriptObject::getMember(int member, Variant *const *args, int argc, bool allowPrivate)
{
    if (!m_cls || !m_rt) raiseError(Errors::NotSupported);
    const ScriptClass::Member &m = m_cls->members[member];
    if (!m.isPublic && !allowPrivate) raiseError(Errors::NotSupported);
    // The called procedure may drop the last outside reference; this one keeps the object alive
    // until the call returns.
    ObjectRef keep(this);
    if (m.field >= 0) {
        if (argc == 0) return fields[m.field];
        return indexInto(fields[m.field], args, argc);
    }
    if (m.method) return m_rt->call(*m.method, this, args, argc);
    if (m.get) return m_rt->call(*m.get, this, args, argc);
    raiseError(Errors::NotSupported);
}

void ScriptObject::putMember(int member, Variant *const *args, int argc, const Variant &value, bool isSet,
                             bool allowPrivate)
{
    if (!m_cls || !m_rt) raiseError(Errors::NotSupported);
    const ScriptClass::Member &m = m_cls->members[member];
    if (!m.isPublic && !allowPrivate) raiseError(Errors::NotSupported);
    ObjectRef keep(this);
    if (m.field >= 0) {
        Variant &f = fields[m.field];
        if (argc == 0) {
            if (isSet && !value.isObject()) raiseError(Errors::ObjectRequired);
            // A plain assignment stores the object's default value, Set stores the object itself.
            f = isSet ? value : automation::defaultValue(value);
            return;
        }
        if (!f.isArray()) raiseError(Errors::TypeMismatch);
        std::int32_t idx[8];
        if (argc > 8) raiseError(Errors::SubscriptOutOfRange);
        for (int i = 0; i < argc; ++i) idx[i] = automation::CLng(*args[i]);
        f.arrayValue().at(std::span<const std::int32_t>(idx, argc)) = automation::defaultValue(value);
        return;
    }
    Procedure *p = isSet ? (m.set ? m.set : nullptr) : (m.let ? m.let : nullptr);
    if (!p) raiseError(m.method || m.get ? Errors::WrongArgumentCount : Errors::NotSupported);
    // The value follows the subscripts: "p(1) = 5" calls the procedure with (1, 5). It is copied
    // first because the procedure takes writable pointers.
    std::vector<Variant *> all(args, args + argc);
    Variant v = value;
    all.push_back(&v);
    m_rt->call(*p, this, all.data(), int(all.size()));
}

void ScriptObject::lastReleased() noexcept
{
    // Runs with the guard reference held; a handler that keeps Me keeps the object alive.
    if (!m_terminated && m_rt && m_cls && m_cls->terminate) {
        // Set before the call, so an object that the handler revives does not run it a second
        // time.
        m_terminated = true;
        try {
            m_rt->call(*m_cls->terminate, this, nullptr, 0);
        } catch (...) {
            // A failing terminate handler is not reported: the object goes regardless.
        }
    }
    finishRelease();
}

} // namespace script
