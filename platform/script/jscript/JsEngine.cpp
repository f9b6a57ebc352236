#include "platform/script/jscript/JsEngine.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/VariantArray.h"
#include "platform/script/ScriptDate.h"
#include "platform/script/jscript/JsDispatchHandle.h"

#include <QDateTime>
#include <QJSValueIterator>

namespace script {

using automation::ObjectRef;
using automation::Variant;
using automation::VarType;

namespace {

const QString compileSource = QStringLiteral("Microsoft JScript compilation error");
const QString runtimeSource = QStringLiteral("Microsoft JScript runtime error");

// The glue, run once per engine: wrap(handle) makes the proxy of a dispatch object; member
// proxies are called (obj.M(args)) or read (obj.P, converted when used as a value);
// members(list) puts objects' members in the global scope through the global prototype.
const char *bootstrap = R"JS(
(function (global) {
    function resolve(v) {
        if (v !== null && (typeof v === 'object' || typeof v === 'function')) {
            const m = v.__zelmorMember;
            if (m) return m();
        }
        return v;
    }
    function toHost(v) {
        v = resolve(v);
        if (v !== null && (typeof v === 'object' || typeof v === 'function') && v.__zelmorHandle)
            return v.__zelmorHandle;
        return v;
    }
    function member(h, name) {
        let done = false, value;
        const read = function () { if (!done) { value = h.get(name); done = true; } return value; };
        return new Proxy(function () {}, {
            apply(t, self, args) { return h.call(name, args.map(toHost)); },
            get(t, key) {
                if (key === '__zelmorMember') return read;
                if (key === '__zelmorHandle') return undefined;
                if (key === Symbol.toPrimitive) return function () {
                    const v = read();
                    return (v !== null && (typeof v === 'object' || typeof v === 'function')) ? String(v) : v;
                };
                if (key === 'toString') return function () { return String(read()); };
                if (key === 'valueOf') return function () { return read(); };
                const v = read();
                return v === null || v === undefined ? undefined : v[key];
            },
            set(t, key, val) { read()[key] = val; return true; }
        });
    }
    function wrap(h) {
        return new Proxy(function () {}, {
            get(t, key) {
                if (key === '__zelmorHandle') return h;
                if (key === '__zelmorMember') return undefined;
                if (typeof key === 'symbol') {
                    if (key === Symbol.toPrimitive) return function () { return h.get(''); };
                    return undefined;
                }
                if (key === 'toString' || key === 'valueOf') return function () { return h.get(''); };
                return member(h, key);
            },
            set(t, key, val) { h.put(String(key), toHost(val)); return true; },
            apply(t, self, args) { return h.call('', args.map(toHost)); },
            has(t, key) { return typeof key === 'string' && h.has(key); }
        });
    }
    function members(handles) {
        const scope = new Proxy({}, {
            has(t, key) { return typeof key === 'string' && handles.some(function (h) { return h.has(key); }); },
            get(t, key) {
                if (typeof key !== 'string') return undefined;
                for (let i = 0; i < handles.length; ++i)
                    if (handles[i].has(key)) return member(handles[i], key);
                return undefined;
            },
            set(t, key, val, receiver) {
                for (let i = 0; i < handles.length; ++i)
                    if (handles[i].has(key)) { handles[i].put(key, toHost(val)); return true; }
                Object.defineProperty(receiver, key, { value: val, writable: true, enumerable: true, configurable: true });
                return true;
            }
        });
        Object.setPrototypeOf(global, scope);
    }
    global.ActiveXObject = function ActiveXObject(progId) { return global.__zelmorBridge.create(String(progId)); };
    // Runs a procedure and says whether it threw: a thrown value that is not an Error
    // object comes back from a call like any result otherwise.
    function guard(fn, args) {
        try { return [true, fn.apply(undefined, args)]; } catch (e) { return [false, e]; }
    }
    return { wrap: wrap, members: members, resolve: resolve, guard: guard };
})
)JS";

} // namespace

// Creates objects for ActiveXObject.
class JsBridge : public QObject
{
    Q_OBJECT
public:
    explicit JsBridge(JsEngine &owner) : m_owner(owner) {}
    Q_INVOKABLE QJSValue create(const QString &progId)
    {
        try {
            return m_owner.toScript(Variant(m_owner.createObject(progId)));
        } catch (const automation::AutomationError &e) {
            m_owner.hostError(e.number(), e.description(), e.source());
            return QJSValue();
        }
    }

private:
    JsEngine &m_owner;
};

JsDispatchHandle::JsDispatchHandle(JsEngine &owner, ObjectRef object) : m_owner(owner), m_object(std::move(object)) {}

template<typename F>
QJSValue JsDispatchHandle::guarded(F &&body)
{
    try {
        return body();
    } catch (const automation::AutomationError &e) {
        m_owner.hostError(e.number(), e.description(), e.source());
        return QJSValue();
    }
}

bool JsDispatchHandle::has(const QString &name) const
{
    return m_object && m_object->memberId(name) != automation::DispIdUnknown;
}

QJSValue JsDispatchHandle::get(const QString &name)
{
    return guarded([&] {
        if (!m_object) automation::raiseError(automation::Errors::ObjectVariableNotSet);
        const automation::DispId id = m_object->requireMemberId(name);
        return m_owner.toScript(m_object->invoke(id, automation::InvokePropertyGet | automation::InvokeMethod, {}));
    });
}

QJSValue JsDispatchHandle::call(const QString &name, const QJSValue &args)
{
    return guarded([&] {
        if (!m_object) automation::raiseError(automation::Errors::ObjectVariableNotSet);
        const automation::DispId id = m_object->requireMemberId(name);
        QList<Variant> list;
        const int n = args.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < n; ++i) list << m_owner.fromScript(args.property(quint32(i)));
        return m_owner.toScript(m_object->invoke(id, automation::InvokeMethod | automation::InvokePropertyGet,
                                                 automation::Arguments(list.data(), size_t(list.size()))));
    });
}

void JsDispatchHandle::put(const QString &name, const QJSValue &value)
{
    guarded([&] {
        if (!m_object) automation::raiseError(automation::Errors::ObjectVariableNotSet);
        const Variant v = m_owner.fromScript(value);
        if (v.isObject()) m_object->set(name, v);
        else m_object->let(name, v);
        return QJSValue();
    });
}

JsEngine::JsEngine()
{
    reset();
}

JsEngine::~JsEngine() = default;

void JsEngine::reset()
{
    if (m_nesting > 0) return;   // never under running code
    m_js = std::make_unique<QJSEngine>();
    m_js->installExtensions(QJSEngine::ConsoleExtension);
    QJSValue global = m_js->globalObject();
    global.setProperty(QStringLiteral("__zelmorBridge"), m_js->newQObject(new JsBridge(*this)));
    const QJSValue glue = m_js->evaluate(QString::fromUtf8(bootstrap)).call({global});
    m_wrap = glue.property(QStringLiteral("wrap"));
    m_bridgeMembers = glue.property(QStringLiteral("members"));
    m_guard = glue.property(QStringLiteral("guard"));
    m_memberScopes.clear();
    m_builtinGlobals.clear();
    QJSValueIterator it(global);
    while (it.hasNext()) {
        it.next();
        m_builtinGlobals.insert(it.name());
    }
    m_error.clear();
    m_timedOut = false;
}

void JsEngine::addObject(const QString &name, const ObjectRef &object, bool membersAsGlobals)
{
    const QJSValue proxy = toScript(Variant(object));
    m_js->globalObject().setProperty(name, proxy);
    m_builtinGlobals.insert(name);
    if (membersAsGlobals) {
        m_memberScopes << name;
        QJSValue handles = m_js->newArray(quint32(m_memberScopes.size()));
        for (int i = 0; i < m_memberScopes.size(); ++i)
            handles.setProperty(quint32(i), m_js->globalObject().property(m_memberScopes[i]).property(QStringLiteral("__zelmorHandle")));
        m_bridgeMembers.call({handles});
    }
}

ObjectRef JsEngine::createObject(const QString &progId)
{
    return m_factory ? m_factory(progId) : automation::CreateObject(progId);
}

void JsEngine::hostError(int number, const QString &description, const QString &source)
{
    m_pendingHostError = ScriptError{number, source.isEmpty() ? runtimeSource : source, description, {}, 0, 0};
    m_js->throwError(description);
}

QJSValue JsEngine::toScript(const Variant &value)
{
    switch (value.type()) {
    case VarType::Empty: return QJSValue();
    case VarType::Null: return QJSValue(QJSValue::NullValue);
    case VarType::Boolean: return QJSValue(value.boolValue());
    case VarType::String: return QJSValue(value.stringValue());
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long: return QJSValue(automation::CLng(value));
    case VarType::Date: {
        const automation::DateParts p = automation::dateToParts(value.dateValue());
        return m_js->toScriptValue(QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second)));
    }
    case VarType::Object: {
        if (!value.objectRef()) return QJSValue(QJSValue::NullValue);
        return m_wrap.call({m_js->newQObject(new JsDispatchHandle(*this, value.objectRef()))});
    }
    case VarType::Array: {
        const automation::VariantArray &a = value.arrayValue();
        QJSValue out = m_js->newArray(quint32(a.size()));
        quint32 i = 0;
        for (const Variant &v : a) out.setProperty(i++, toScript(v));
        return out;
    }
    default:
        if (value.isNumericType()) return QJSValue(automation::CDbl(value));
        return QJSValue(automation::CStr(value));
    }
}

Variant JsEngine::fromScript(const QJSValue &in)
{
    QJSValue value = in;
    if (value.isCallable() || value.isObject()) {
        const QJSValue read = value.property(QStringLiteral("__zelmorMember"));
        if (read.isCallable()) value = read.call();
    }
    if (value.isUndefined()) return Variant();
    if (value.isNull()) return Variant::null();
    if (value.isBool()) return Variant(value.toBool());
    if (value.isNumber()) {
        const double d = value.toNumber();
        if (d == std::trunc(d) && d >= -2147483648.0 && d <= 2147483647.0) return Variant(std::int32_t(d));
        return Variant(d);
    }
    if (value.isString()) return Variant(value.toString());
    if (value.isDate()) {
        return Variant::fromDate(scriptDate(value.toDateTime()));
    }
    if (value.isArray()) {
        QList<Variant> list;
        const int n = value.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < n; ++i) list << fromScript(value.property(quint32(i)));
        if (list.isEmpty()) return Variant(automation::VariantArray({-1}));
        return Variant(automation::VariantArray::fromList(list));
    }
    const QJSValue handle = value.property(QStringLiteral("__zelmorHandle"));
    if (auto *h = qobject_cast<JsDispatchHandle *>(handle.toQObject())) return Variant(h->object());
    if (auto *h = qobject_cast<JsDispatchHandle *>(value.toQObject())) return Variant(h->object());
    return Variant(value.toString());
}

bool JsEngine::finished(const QJSValue &result, const QString &code, bool threw)
{
    if (m_js->isInterrupted()) {
        m_js->setInterrupted(false);
        if (m_nesting == 0) m_timedOut = true;
        return false;
    }
    if (!threw && !result.isError()) {
        m_pendingHostError.clear();
        return true;
    }
    ScriptError e;
    if (m_pendingHostError.isSet()) {
        e = m_pendingHostError;
        m_pendingHostError.clear();
    } else if (!result.isError()) {
        // throw 'text' and the like: no Error object to read.
        e.number = 5022;
        e.source = runtimeSource;
        e.description = QStringLiteral("Exception thrown and not caught");
    } else {
        const QString name = result.property(QStringLiteral("name")).toString();
        e.description = result.property(QStringLiteral("message")).toString();
        if (name == u"SyntaxError") { e.number = 1002; e.source = compileSource; }
        else if (name == u"ReferenceError") { e.number = 5009; e.source = runtimeSource; }
        else if (name == u"TypeError") { e.number = 5002; e.source = runtimeSource; }
        else if (name == u"RangeError") { e.number = 5029; e.source = runtimeSource; }
        else { e.number = 5022; e.source = runtimeSource; }
    }
    e.line = std::max(0, result.property(QStringLiteral("lineNumber")).toInt());
    const QStringList lines = code.split(u'\n');
    if (e.line >= 1 && e.line <= lines.size()) e.text = lines[e.line - 1].trimmed();
    m_error = e;
    return false;
}

void JsEngine::begin()
{
    // A stop that came after the last run ended must not end this one.
    m_js->setInterrupted(false);
    m_timedOut = false;
}

QJSValue JsEngine::evaluate(const QString &code, bool *threw)
{
    if (++m_nesting == 1) begin();
    // The engine fills the trace only when the code ended with an exception.
    QStringList trace;
    const QJSValue r = m_js->evaluate(code, QString(), 1, &trace);
    --m_nesting;
    *threw = !trace.isEmpty();
    return r;
}

bool JsEngine::addCode(const QString &code)
{
    bool threw = false;
    const QJSValue r = evaluate(code, &threw);
    return finished(r, code, threw);
}

Variant JsEngine::eval(const QString &expression, bool *ok)
{
    bool threw = false;
    const QJSValue r = evaluate(expression, &threw);
    const bool good = finished(r, expression, threw);
    if (ok) *ok = good;
    return good ? fromScript(r) : Variant();
}

Variant JsEngine::run(const QString &procedure, const QList<Variant> &args, bool *ok)
{
    if (ok) *ok = false;
    QJSValue fn;
    QJSValueIterator it(m_js->globalObject());
    while (it.hasNext()) {
        it.next();
        if (it.name().compare(procedure, Qt::CaseInsensitive) == 0 && it.value().isCallable()) {
            fn = it.value();
            break;
        }
    }
    if (!fn.isCallable()) {
        m_error = ScriptError{5009, runtimeSource, QStringLiteral("'%1' is undefined").arg(procedure), {}, 0, 0};
        return Variant();
    }
    QJSValue list = m_js->newArray(quint32(args.size()));
    for (int i = 0; i < args.size(); ++i) list.setProperty(quint32(i), toScript(args[i]));
    if (++m_nesting == 1) begin();
    const QJSValue outcome = m_guard.call({fn, list});
    --m_nesting;
    // An interrupted call returns no outcome array; finished() reads the interruption first.
    const bool threw = outcome.isError() || !outcome.property(0).toBool();
    const QJSValue r = outcome.isError() ? outcome : outcome.property(1);
    const bool good = finished(r, QString(), threw);
    if (ok) *ok = good;
    return good ? fromScript(r) : Variant();
}

QList<ProcedureInfo> JsEngine::procedures() const
{
    QList<ProcedureInfo> out;
    QJSValueIterator it(m_js->globalObject());
    while (it.hasNext()) {
        it.next();
        if (m_builtinGlobals.contains(it.name()) || !it.value().isCallable()) continue;
        out.append({it.name(), it.value().property(QStringLiteral("length")).toInt(), true});
    }
    return out;
}

void JsEngine::stop()
{
    m_js->setInterrupted(true);
}

} // namespace script

// The module's entry point: a new engine, owned by the caller.
extern "C" Q_DECL_EXPORT script::JScriptEngine *zelmorCreateJScriptEngine()
{
    return new script::JsEngine;
}

#include "JsEngine.moc"
