/*
 * Runs JScript on Qt's QJSEngine and carries values, calls and errors between scripts and dispatch
 * objects. reset() builds the engine and runs the bridge script, whose proxies stand for objects;
 * toScript() makes them and fromScript() unwraps them. addCode(), eval() and run() raise m_nesting
 * while code runs, then pass the outcome to finished(), which sorts it into success, interruption
 * or an error kept in m_error. Errors raised by objects go through hostError(), which remembers
 * the original beside the script's copy. Member numbers and class keys are cached until a member
 * set ends.
 */
#include "platform/script/jscript/JsEngine.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/Enumerator.h"
#include "platform/automation/VariantArray.h"
#include "platform/script/ScriptDate.h"
#include "platform/script/jscript/JsDispatchHandle.h"
#include "platform/script/jscript/JsSourceRewriter.h"

#include <QDateTime>
#include <QJSValueIterator>

namespace script {

using automation::ObjectRef;
using automation::Variant;
using automation::VarType;

namespace {

// finished() picks between these two by the error's name: a SyntaxError gets this one, other
// errors of the engine the next. hostError() uses the next one when an object names no source of
// its own.
const QString compileSource = QStringLiteral("Microsoft JScript compilation error");
const QString runtimeSource = QStringLiteral("Microsoft JScript runtime error");
// The bridge script is evaluated under this file name, and lineOf() looks for it to tell the
// bridge's stack frames from the script's. Script code runs under an empty file name, so the two
// cannot be confused.
const QString bridgeFile = QStringLiteral("zelmor:bridge");

// The glue, run once per engine. wrap(handle, classKey) makes the proxy of a dispatch
// object: reading a property that takes no arguments gives its value, any other member a
// proxy that is called (obj.M(args)) or read when its value is used; what each name is, is
// kept per class. members(list) puts objects' members in the global scope through the
// global prototype. It also defines what JScript has beyond the standard language.
const char *bootstrap = R"JS(
(function (global, bridge) {
    const OriginalError = global.Error;
    const PUT = Symbol('put'), ENUMERATOR = Symbol('Enumerator'), VBARRAY = Symbol('VBArray');
    const VALUE = 1;
    const kindsOfClass = [];
    function kindsFor(classKey) {
        if (!classKey) return null;
        return kindsOfClass[classKey] || (kindsOfClass[classKey] = new Map());
    }
    function kindOf(h, kinds, name) {
        if (!kinds) return h.kind(name);
        let k = kinds.get(name);
        if (k === undefined) { k = h.kind(name); kinds.set(name, k); }
        return k;
    }
    // JScript's numbers of errors: a run-time error n of the objects is 0x800A0000 | n.
    function hresult(code) { return code > 0 && code <= 0xFFFF ? (0x800A0000 | code) : code; }
    function own(o, key, v) {
        Object.defineProperty(o, key, { value: v, writable: true, configurable: true, enumerable: false });
    }
    function makeError(code, description) {
        const e = new OriginalError(description);
        own(e, 'number', hresult(code));
        own(e, 'description', description);
        return e;
    }
    // A property of null or undefined read, set or called: JScript's "Object expected".
    const objectExpectedText = /\b(of|is) (null|undefined)\b|^(null|undefined) (is not an object|has no properties)/;
    function objectExpected(e) {
        return e.name === 'TypeError' && objectExpectedText.test(String(e.message));
    }
    function codeOf(e) {
        switch (e.name) {
        case 'SyntaxError': return 1002;
        case 'ReferenceError': return 5009;
        case 'TypeError': return objectExpected(e) ? 5007 : 5002;
        case 'RangeError': return 5029;
        default: return 0;
        }
    }
    Object.defineProperty(OriginalError.prototype, 'number', {
        get() { return hresult(codeOf(this)); }, set(v) { own(this, 'number', v); }, configurable: true
    });
    Object.defineProperty(OriginalError.prototype, 'description', {
        get() { return objectExpected(this) ? 'Object expected' : this.message; },
        set(v) { own(this, 'description', v); }, configurable: true
    });
    // new Error(number, description) as JScript takes it; new Error(message) as before.
    function Error(a, b) {
        let number, message;
        if (arguments.length >= 2 || typeof a === 'number') {
            number = Number(a) | 0;
            message = b === undefined ? '' : String(b);
        } else if (a !== undefined) {
            message = String(a);
        }
        const e = Reflect.construct(OriginalError, message === undefined ? [] : [message], new.target || Error);
        if (number !== undefined) own(e, 'number', number);
        return e;
    }
    Error.prototype = OriginalError.prototype;
    Object.defineProperty(OriginalError.prototype, 'constructor', { value: Error, writable: true, configurable: true });
    Object.setPrototypeOf(Error, OriginalError);
    global.Error = Error;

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
    // obj.name(args) as something to assign to: obj.name(args) = v.
    function indexed(h, name, args) {
        return {
            get value() { return h.call(name, args.map(toHost)); },
            set value(v) { h.putIndexed(name, args.map(toHost), toHost(v)); }
        };
    }
    function member(h, name) {
        let done = false, value;
        const read = function () { if (!done) { value = h.get(name); done = true; } return value; };
        return new Proxy(function () {}, {
            apply(t, self, args) { return h.call(name, args.map(toHost)); },
            get(t, key) {
                if (key === '__zelmorMember') return read;
                if (key === '__zelmorHandle') return undefined;
                if (key === PUT) return function (inner, ...args) {
                    return inner === '' ? indexed(h, name, args) : read()[PUT](inner, ...args);
                };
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
    function wrap(h, classKey) {
        const kinds = kindsFor(classKey);
        return new Proxy(function () {}, {
            get(t, key) {
                if (typeof key === 'symbol') {
                    if (key === PUT) return function (name, ...args) { return indexed(h, name, args); };
                    if (key === Symbol.toPrimitive) return function () { return h.get(''); };
                    return undefined;
                }
                if (key === '__zelmorHandle') return h;
                if (key === '__zelmorMember') return undefined;
                if (key === 'toString' || key === 'valueOf') return function () { return h.get(''); };
                return kindOf(h, kinds, key) === VALUE ? h.get(key) : member(h, key);
            },
            set(t, key, val) { h.put(String(key), toHost(val)); return true; },
            apply(t, self, args) { return h.call('', args.map(toHost)); },
            has(t, key) { return typeof key === 'string' && h.has(key); }
        });
    }
    // The members of objects added with their members as globals, reached through the
    // global object's prototype: accessors for the names an object lists (so that a name
    // no object has stays undeclared), behind them a proxy for objects that cannot list
    // their names.
    function members(handles, classKeys, names) {
        const scope = {}, unlisted = [];
        for (let i = 0; i < handles.length; ++i) {
            const h = handles[i], kinds = kindsFor(classKeys[i]);
            if (!names[i]) { unlisted.push({ h: h, kinds: kinds }); continue; }
            names[i].forEach(function (name) {
                if (Object.prototype.hasOwnProperty.call(scope, name)) return;
                Object.defineProperty(scope, name, {
                    get() { return kindOf(h, kinds, name) === VALUE ? h.get(name) : member(h, name); },
                    set(v) { h.put(name, toHost(v)); },
                    enumerable: false, configurable: true
                });
            });
        }
        if (unlisted.length) Object.setPrototypeOf(scope, askingScope(unlisted));
        Object.setPrototypeOf(global, scope);
    }
    function askingScope(list) {
        return new Proxy({}, {
            has(t, key) {
                if (typeof key !== 'string') return false;
                for (let i = 0; i < list.length; ++i)
                    if (kindOf(list[i].h, list[i].kinds, key)) return true;
                return false;
            },
            get(t, key) {
                if (typeof key !== 'string') return undefined;
                for (let i = 0; i < list.length; ++i) {
                    const e = list[i], k = kindOf(e.h, e.kinds, key);
                    if (k) return k === VALUE ? e.h.get(key) : member(e.h, key);
                }
                return undefined;
            },
            set(t, key, val, receiver) {
                if (typeof key === 'string')
                    for (let i = 0; i < list.length; ++i)
                        if (kindOf(list[i].h, list[i].kinds, key)) { list[i].h.put(key, toHost(val)); return true; }
                Object.defineProperty(receiver, key, { value: val, writable: true, enumerable: true, configurable: true });
                return true;
            }
        });
    }
    // What the rewritten code calls (JsSourceRewriter.h): a put of a call, and typeof.
    function hidden(name, v) { Object.defineProperty(global, name, { value: v, writable: false, enumerable: false, configurable: false }); }
    hidden('__zelmorPut', PUT);
    Object.defineProperty(Object.prototype, PUT, {
        value: function () { throw makeError(5003, 'Cannot assign to a function result'); },
        writable: false, enumerable: false, configurable: false
    });
    hidden('__zelmorTypeof', function (v) {
        const t = typeof v;
        return t === 'function' && v.__zelmorHandle ? 'object' : t;
    });
    // The text that eval runs, turned as the script's own code is (a value that is no
    // text goes as it is, which eval gives back).
    hidden('__zelmorSource', function (code) {
        if (typeof code !== 'string') return code;
        const rewritten = bridge.rewrite(code);
        return rewritten !== code && compiles(rewritten) ? rewritten : code;
    });

    global.ActiveXObject = function ActiveXObject(progId) { return bridge.create(String(progId)); };
    // Only the form that makes a new object of a class: GetObject("", "Lib.Class").
    global.GetObject = function GetObject(path, progId) {
        if ((path === undefined || path === null || String(path) === '') && progId !== undefined)
            return bridge.create(String(progId));
        return bridge.fail(429);
    };
    global.ScriptEngine = function ScriptEngine() { return 'JScript'; };
    global.ScriptEngineMajorVersion = function ScriptEngineMajorVersion() { return 5; };
    global.ScriptEngineMinorVersion = function ScriptEngineMinorVersion() { return 8; };
    global.ScriptEngineBuildVersion = function ScriptEngineBuildVersion() { return 16384; };

    // getYear: the year less 1900 for 1900 to 1999, the full year otherwise.
    Object.defineProperty(Date.prototype, 'getYear', {
        value: function getYear() {
            const y = this.getFullYear();
            return y >= 1900 && y <= 1999 ? y - 1900 : y;
        },
        writable: true, configurable: true, enumerable: false
    });

    // Enumerator over a collection of a program object (or an array).
    function enumeratorOf(o) {
        const s = o !== null && typeof o === 'object' ? o[ENUMERATOR] : undefined;
        if (!s) throw makeError(5015, 'Enumerator object expected');
        return s;
    }
    function Enumerator(collection) {
        if (!new.target) return new Enumerator(collection);
        own(this, ENUMERATOR, bridge.enumerate(collection === undefined ? null : toHost(collection)));
    }
    Enumerator.prototype.atEnd = function atEnd() { return enumeratorOf(this).atEnd(); };
    Enumerator.prototype.item = function item() { return enumeratorOf(this).item(); };
    Enumerator.prototype.moveFirst = function moveFirst() { enumeratorOf(this).moveFirst(); };
    Enumerator.prototype.moveNext = function moveNext() { enumeratorOf(this).moveNext(); };
    global.Enumerator = Enumerator;

    // VBArray over an array a program object gave (its dimensions kept in __zelmorDims
    // when it has more than one; elements with the first index varying fastest).
    function vbArrayOf(o) {
        const s = o !== null && typeof o === 'object' ? o[VBARRAY] : undefined;
        if (!s) throw makeError(5013, 'VBArray expected');
        return s;
    }
    function VBArray(a) {
        if (!new.target) return new VBArray(a);
        a = resolve(a);
        if (!Array.isArray(a)) throw makeError(5013, 'VBArray expected');
        const dims = Array.isArray(a.__zelmorDims) ? a.__zelmorDims.slice() : [a.length - 1];
        own(this, VBARRAY, { data: a.slice(), dims: dims });
    }
    function dimension(v, d) {
        const n = d === undefined ? 1 : Number(d);
        if (!(n >= 1 && n <= v.dims.length)) throw makeError(9, 'Subscript out of range');
        return Math.floor(n) - 1;
    }
    VBArray.prototype.dimensions = function dimensions() { return vbArrayOf(this).dims.length; };
    VBArray.prototype.lbound = function lbound(d) { dimension(vbArrayOf(this), d); return 0; };
    VBArray.prototype.ubound = function ubound(d) { const v = vbArrayOf(this); return v.dims[dimension(v, d)]; };
    VBArray.prototype.getItem = function getItem() {
        const v = vbArrayOf(this);
        if (arguments.length !== v.dims.length) throw makeError(9, 'Subscript out of range');
        let at = 0, step = 1;
        for (let i = 0; i < v.dims.length; ++i) {
            const x = Math.round(Number(arguments[i]));
            if (!(x >= 0 && x <= v.dims[i])) throw makeError(9, 'Subscript out of range');
            at += x * step;
            step *= v.dims[i] + 1;
        }
        return v.data[at];
    };
    VBArray.prototype.toArray = function toArray() { return vbArrayOf(this).data.slice(); };
    global.VBArray = VBArray;
    function markArray(a, dims) {
        Object.defineProperty(a, '__zelmorDims', { value: dims, writable: false, enumerable: false, configurable: false });
        return a;
    }

    // Runs a procedure and says whether it threw: a thrown value that is not an Error
    // object comes back from a call like any result otherwise.
    function guard(fn, args) {
        try { return [true, fn.apply(undefined, args)]; } catch (e) { return [false, e]; }
    }
    // Whether code compiles, without running it.
    const FunctionConstructor = Function;
    function compiles(code) {
        try { new FunctionConstructor(code); return true; } catch (e) { return false; }
    }
    return { wrap: wrap, members: members, guard: guard, makeError: makeError, markArray: markArray,
             compiles: compiles };
})
)JS";

} // namespace

// Walks a collection for Enumerator: the current element, moved on by moveNext().
class JsEnumeratorHandle : public QObject
{
    Q_OBJECT
public:
    JsEnumeratorHandle(JsEngine &owner, Variant collection) : m_owner(owner), m_collection(std::move(collection))
    {
        // Stands on the first element from the start, so atEnd() and item() can be asked before a
        // first moveNext().
        moveFirst();
    }
    Q_INVOKABLE bool atEnd() const { return m_atEnd; }
    // Past the end a script gets undefined, not an error.
    Q_INVOKABLE QJSValue item() { return m_atEnd ? QJSValue() : m_owner.toScript(m_item); }
    Q_INVOKABLE void moveNext()
    {
        if (m_atEnd) return;
        try {
            // next() puts the element into m_item and returns false when there is none left.
            m_atEnd = !m_walk->next(m_item);
        } catch (const automation::AutomationError &e) {
            // Set before the error is thrown into the script: if the script catches it, a loop
            // that tests atEnd() stops.
            m_atEnd = true;
            m_owner.hostError(e.number(), e.description(), e.source());
        }
        // Lets go of the last element, so that an object in it is not kept alive by an enumerator
        // that has ended.
        if (m_atEnd) m_item = Variant();
    }
    Q_INVOKABLE void moveFirst()
    {
        // Starts from the ended state, so that both early returns below leave a consistent, empty
        // enumerator.
        m_atEnd = true;
        m_item = Variant();
        // The bridge passes null when a script writes new Enumerator() without a collection; that
        // walks nothing and raises no error.
        if (m_collection.isEmpty() || m_collection.isNull()) return;
        try {
            m_walk = automation::Enumerator::forEach(m_collection);
            // moveNext() returns at once while m_atEnd is true, so this has to be cleared before
            // the call. For an empty collection moveNext() sets it again.
            m_atEnd = false;
        } catch (const automation::AutomationError &e) {
            m_owner.hostError(e.number(), e.description(), e.source());
            return;
        }
        moveNext();
    }

private:
    JsEngine &m_owner;
    Variant m_collection;
    std::unique_ptr<automation::Enumerator> m_walk;
    Variant m_item;
    bool m_atEnd = true;
};

// What the bridge script asks of the program: objects of the class registry, enumerators,
// errors by number.
class JsBridge : public QObject
{
    Q_OBJECT
public:
    // Handed to newQObject() without a parent, so the script engine owns the bridge and its
    // garbage collector deletes it.
    explicit JsBridge(JsEngine &owner) : m_owner(owner) {}
    Q_INVOKABLE QJSValue create(const QString &progId)
    {
        try {
            return m_owner.toScript(Variant(m_owner.createObject(progId)));
        } catch (const automation::AutomationError &e) {
            // A C++ exception must not travel through the engine's own frames, so it is caught
            // here and turned into a script exception. The undefined returned next is not seen by
            // the script, because the exception takes its place.
            m_owner.hostError(e.number(), e.description(), e.source());
            return QJSValue();
        }
    }
    Q_INVOKABLE QJSValue enumerate(const QJSValue &collection)
    {
        // Has no parent either, so the garbage collector deletes it once the script's Enumerator
        // is gone. Its constructor may already have reported an error, which the script then meets
        // as the result of new Enumerator(...).
        auto *walk = new JsEnumeratorHandle(m_owner, m_owner.fromScript(collection));
        return m_owner.js().newQObject(walk);
    }
    // Serves text given to eval inside a script. The bridge compiles the result as a test and
    // falls back to the text as written, the same choice prepare() makes for code from the
    // program.
    Q_INVOKABLE QString rewrite(const QString &code) { return rewriteJScriptSource(code); }
    Q_INVOKABLE QJSValue fail(int number)
    {
        // The empty source makes hostError() name the JScript run-time source. GetObject uses this
        // with 429 for the forms it does not support.
        m_owner.hostError(number, automation::AutomationError::standardDescription(number), QString());
        return QJSValue();
    }

private:
    JsEngine &m_owner;
};

JsDispatchHandle::JsDispatchHandle(JsEngine &owner, ObjectRef object) : m_owner(owner), m_object(std::move(object)) {}

// Runs body, which talks to the object, and turns an AutomationError into a script exception.
// get(), call() and putIndexed() do their work inside it; an exception of another type is not
// caught here.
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

// Turns a name into a member number or raises: no object behind the handle gives one error, an
// unknown name another. Because it raises, it must be called from inside guarded().
automation::DispId JsDispatchHandle::id(const QString &name) const
{
    if (!m_object) automation::raiseError(automation::Errors::ObjectVariableNotSet);
    const automation::DispId id = m_owner.memberId(*m_object, name);
    if (id == automation::DispIdUnknown) automation::raiseError(automation::Errors::NotSupported);
    return id;
}

bool JsDispatchHandle::has(const QString &name) const
{
    // A handle without an object has no members, which gives false here and not an error.
    return m_object && m_owner.memberId(*m_object, name) != automation::DispIdUnknown;
}

int JsDispatchHandle::kind(const QString &name) const
{
    // Without an object the answer is "something to call", which puts the failure off until the
    // member is used, where id() raises the fitting error.
    if (!m_object) return 2;
    const automation::DispId id = m_owner.memberId(*m_object, name);
    // How 0 is taken depends on the asker: wrap() still makes a member proxy, so an unknown name
    // fails when it is used, while the proxy for objects that cannot list their names treats the
    // name as not declared.
    if (id == automation::DispIdUnknown) return 0;
    return m_object->memberKind(id) == automation::MemberKind::Value ? 1 : 2;
}

QJSValue JsDispatchHandle::get(const QString &name)
{
    return guarded([&] {
        // Both flags are given because a script may name a method without parentheses and use the
        // result as a value.
        return m_owner.toScript(m_object->invoke(id(name), automation::InvokePropertyGet | automation::InvokeMethod, {}));
    });
}

QJSValue JsDispatchHandle::call(const QString &name, const QJSValue &args)
{
    return guarded([&] {
        // Resolved before the arguments are converted, since fromScript() may read members of
        // other objects; an unknown name fails before such reads happen.
        const automation::DispId member = id(name);
        QList<Variant> list;
        // The bridge passes a plain array in which object proxies are already replaced by their
        // handles.
        const int n = args.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < n; ++i) list << m_owner.fromScript(args.property(quint32(i)));
        // Again both flags: in script text a property with arguments, such as obj.Item(1), looks
        // just like a method call.
        return m_owner.toScript(m_object->invoke(member, automation::InvokeMethod | automation::InvokePropertyGet,
                                                 automation::Arguments(list.data(), size_t(list.size()))));
    });
}

void JsDispatchHandle::put(const QString &name, const QJSValue &value)
{
    // Undefined is not an array, so putIndexed() takes it as no index arguments and passes the
    // value alone.
    putIndexed(name, QJSValue(), value);
}

void JsDispatchHandle::putIndexed(const QString &name, const QJSValue &args, const QJSValue &value)
{
    guarded([&] {
        const automation::DispId member = id(name);
        QList<Variant> list;
        const int n = args.isArray() ? args.property(QStringLiteral("length")).toInt() : 0;
        for (int i = 0; i < n; ++i) list << m_owner.fromScript(args.property(quint32(i)));
        // The new value goes last, behind the indexes: obj.Item("a") = 5 passes "a" and then 5.
        list << m_owner.fromScript(value);
        // JScript has one kind of assignment, so the type of the value decides whether this is a
        // put by reference, for objects, or by value, for the rest.
        const int flags = list.last().isObject() ? automation::InvokePropertyPutRef : automation::InvokePropertyPut;
        m_object->invoke(member, flags, automation::Arguments(list.data(), size_t(list.size())));
        // The bridge ignores this result; it is here because guarded() expects a QJSValue from its
        // body.
        return QJSValue();
    });
}

JsEngine::JsEngine()
{
    reset();
}

JsEngine::~JsEngine() = default;

// While a script runs, the call does nothing and the engine with its globals stays. Otherwise a
// new engine replaces the old one together with everything scripts defined, and objects given
// through addObject() have to be added again.
void JsEngine::reset()
{
    if (m_nesting > 0) return;   // never under running code
    m_js = std::make_unique<QJSEngine>();
    m_js->installExtensions(QJSEngine::ConsoleExtension);
    QJSValue global = m_js->globalObject();
    // The bridge text evaluates to a function, which is called at once with the global object and
    // the bridge. It returns the helper functions stored below, so they belong to this engine and
    // must be fetched anew with each one.
    const QJSValue glue = m_js->evaluate(QString::fromUtf8(bootstrap), bridgeFile)
                              .call({global, m_js->newQObject(new JsBridge(*this))});
    m_wrap = glue.property(QStringLiteral("wrap"));
    m_bridgeMembers = glue.property(QStringLiteral("members"));
    m_guard = glue.property(QStringLiteral("guard"));
    m_makeError = glue.property(QStringLiteral("makeError"));
    m_markArray = glue.property(QStringLiteral("markArray"));
    m_compiles = glue.property(QStringLiteral("compiles"));
    // These are names of globals in the engine just replaced.
    m_memberScopes.clear();
    m_builtinGlobals.clear();
    // Takes down the names that exist before script code has run, so that procedures() can leave
    // them out. It has to follow the bridge script, whose own globals, such as ActiveXObject,
    // would otherwise be listed as procedures of the script.
    QJSValueIterator it(global);
    while (it.hasNext()) {
        it.next();
        m_builtinGlobals.insert(it.name());
    }
    m_error.clear();
    m_pendingHostError.clear();
    m_pendingHostValue = QJSValue();
    m_timedOut = false;
}

void JsEngine::addObject(const QString &name, const ObjectRef &object, bool membersAsGlobals)
{
    const QJSValue proxy = toScript(Variant(object));
    m_js->globalObject().setProperty(name, proxy);
    // An object's proxy is callable, so without this procedures() would list the object as a
    // procedure.
    m_builtinGlobals.insert(name);
    if (membersAsGlobals) {
        m_memberScopes << name;
        // The bridge replaces the prototype of the global object on each call, so the scope is
        // built again from all objects added so far and not just the new one. Their order matters:
        // when two objects list the same name, the one added first wins.
        const auto count = quint32(m_memberScopes.size());
        QJSValue handles = m_js->newArray(count), keys = m_js->newArray(count), names = m_js->newArray(count);
        for (quint32 i = 0; i < count; ++i) {
            // The proxy answers this property with its handle, so the member scope reaches the
            // object through the same handle as the global name does.
            const QJSValue handle = m_js->globalObject().property(m_memberScopes[int(i)]).property(QStringLiteral("__zelmorHandle"));
            handles.setProperty(i, handle);
            const auto *h = qobject_cast<JsDispatchHandle *>(handle.toQObject());
            // Key 0 tells the bridge not to share what it learns about member kinds, and to ask
            // the handle each time.
            keys.setProperty(i, h && h->object() ? classKey(*h->object()) : 0);
            QStringList list;
            // Listed names become accessors on the scope, so a name outside the list stays
            // undeclared. Null marks an object that cannot list its names, which the bridge then
            // asks at each lookup.
            if (h && h->object() && h->object()->listMembers(list)) {
                QJSValue listed = m_js->newArray(quint32(list.size()));
                for (int k = 0; k < list.size(); ++k) listed.setProperty(quint32(k), list[k]);
                names.setProperty(i, listed);
            } else {
                names.setProperty(i, QJSValue(QJSValue::NullValue));
            }
        }
        m_bridgeMembers.call({handles, keys, names});
    }
}

// Both caches know a member set only by its address, which may come to stand for another set once
// the first has ended. A changed generation says that this may have happened, so both are dropped.
// m_lastClassKey is left alone, which is what keeps new keys apart from old ones.
void JsEngine::forgetEndedMemberSets()
{
    const std::uint32_t generation = automation::DispatchObject::memberSetGeneration();
    if (generation == m_memberSetGeneration) return;
    m_memberSetGeneration = generation;
    m_memberIds.clear();
    m_classKeys.clear();   // new keys from here on: what the script kept for the old ones is never used again
}

automation::DispId JsEngine::memberId(const automation::DispatchObject &object, const QString &name)
{
    const void *set = object.memberSet();
    // Without a shared member set there is nothing to file the answer under, so such an object is
    // asked each time.
    if (!set) return object.memberId(name);
    forgetEndedMemberSets();
    // The name is kept as spelled, so "Count" and "count" take two entries even when the object
    // gives both the same number.
    const auto key = std::make_pair(set, name);
    const auto found = m_memberIds.constFind(key);
    if (found != m_memberIds.cend()) return *found;
    // An unknown name is stored as well, so repeated tests for a member the class lacks are
    // answered from the cache.
    const automation::DispId id = object.memberId(name);
    if (m_memberIds.size() >= 4096) m_memberIds.clear();   // names made at run time: keep it bounded
    m_memberIds.insert(key, id);
    return id;
}

// Gives a member set a small number, which the bridge uses as an index into its table of member
// kinds. Objects of one class thus share what the script has learned about their names.
int JsEngine::classKey(const automation::DispatchObject &object)
{
    const void *set = object.memberSet();
    if (!set) return 0;
    forgetEndedMemberSets();
    // Looking up a new set inserts 0, which also means "no key", so the counter is raised before
    // its value is handed out.
    int &key = m_classKeys[set];
    if (!key) key = ++m_lastClassKey;
    return key;
}

ObjectRef JsEngine::createObject(const QString &progId)
{
    // A factory, when set, decides alone; the registry is not tried after it fails.
    return m_factory ? m_factory(progId) : automation::CreateObject(progId);
}

// Keeps the error twice: as a ScriptError with its own number and source, and as the Error object
// the script sees. For error 457 the script reads the number 0x800A01C9, while the record keeps
// 457. finished() uses the record when that same object leaves the script uncaught.
void JsEngine::hostError(int number, const QString &description, const QString &source)
{
    m_pendingHostError = ScriptError{number, source.isEmpty() ? runtimeSource : source, description, {}, 0, 0};
    m_pendingHostValue = m_makeError.call({QJSValue(number), QJSValue(description)});
    // This only marks the exception; the script meets it when the C++ function it called returns.
    // Callers therefore return right after hostError().
    m_js->throwError(m_pendingHostValue);
}

// Converts by type for the script. Empty becomes undefined and Null becomes null, a difference
// fromScript() keeps on the way back.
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
        // Built from calendar parts as local time, so getHours() gives the hour the Variant held.
        // Fractions of a second are not carried over.
        const automation::DateParts p = automation::dateToParts(value.dateValue());
        return m_js->toScriptValue(QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second)));
    }
    case VarType::Object: {
        // An object Variant that holds no object is null to the script.
        if (!value.objectRef()) return QJSValue(QJSValue::NullValue);
        // The handle has no parent and is left to the garbage collector. Each conversion makes a
        // new proxy, so two proxies of one object are not equal under ===.
        return m_wrap.call({m_js->newQObject(new JsDispatchHandle(*this, value.objectRef())),
                            QJSValue(classKey(*value.objectRef()))});
    }
    case VarType::Array: {
        const automation::VariantArray &a = value.arrayValue();
        QJSValue out = m_js->newArray(quint32(a.size()));
        quint32 i = 0;
        for (const Variant &v : a) out.setProperty(i++, toScript(v));
        // The elements go over as one flat list with the first index varying fastest, and the
        // upper bounds are attached. For bounds 1 and 2 there are 6 elements, and VBArray's
        // getItem(1, 2) reads position 1 + 2 * 2 = 5.
        if (a.dimensions() > 1) {
            QJSValue bounds = m_js->newArray(quint32(a.dimensions()));
            for (int d = 1; d <= a.dimensions(); ++d) bounds.setProperty(quint32(d - 1), a.upperBound(d));
            m_markArray.call({out, bounds});
        }
        return out;
    }
    default:
        // The remaining numeric types go through double, and what is no number at all goes as
        // text.
        if (value.isNumericType()) return QJSValue(automation::CDbl(value));
        return QJSValue(automation::CStr(value));
    }
}

Variant JsEngine::fromScript(const QJSValue &in)
{
    QJSValue value = in;
    // obj.Name may still be a member proxy that has not been read. Its hidden function reads the
    // value now; other values lack that function and stay as they are.
    if (value.isCallable() || value.isObject()) {
        const QJSValue read = value.property(QStringLiteral("__zelmorMember"));
        if (read.isCallable()) value = read.call();
    }
    if (value.isUndefined()) return Variant();
    if (value.isNull()) return Variant::null();
    if (value.isBool()) return Variant(value.toBool());
    if (value.isNumber()) {
        const double d = value.toNumber();
        // The script has one number type, so whole numbers that fit 32 bits become integers: 3
        // becomes an integer, while 3.5 and 2147483648 stay doubles. NaN is not equal to itself
        // and so stays a double too.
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
        // Elements are converted one by one, nested arrays included; a gap in the array reads as
        // undefined and becomes Empty.
        for (int i = 0; i < n; ++i) list << fromScript(value.property(quint32(i)));
        if (list.isEmpty()) return Variant(automation::VariantArray({-1}));
        // An array of more dimensions that came from a program object goes back as it came.
        const QJSValue dims = value.property(QStringLiteral("__zelmorDims"));
        if (dims.isArray()) {
            std::vector<std::int32_t> bounds;
            qsizetype count = 1;
            for (int d = 0, k = dims.property(QStringLiteral("length")).toInt(); d < k; ++d) {
                bounds.push_back(dims.property(quint32(d)).toInt());
                // An upper bound of n means n + 1 elements: bounds 1 and 2 give 2 * 3 = 6.
                count *= bounds.back() + 1;
            }
            // The bounds are used only while they still fit. If the script has added a seventh
            // element to those 6, the array goes back with one dimension.
            if (count == list.size()) {
                automation::VariantArray a(bounds);
                a.elements() = list;
                return Variant(std::move(a));
            }
        }
        return Variant(automation::VariantArray::fromList(list));
    }
    // Two ways lead to an object: a proxy gives its handle through this property, while a value
    // the bridge has already unwrapped is the handle itself, which the second cast finds.
    const QJSValue handle = value.property(QStringLiteral("__zelmorHandle"));
    if (auto *h = qobject_cast<JsDispatchHandle *>(handle.toQObject())) return Variant(h->object());
    if (auto *h = qobject_cast<JsDispatchHandle *>(value.toQObject())) return Variant(h->object());
    // An object or function of the script's own is passed on as its text form.
    return Variant(value.toString());
}

// The line of the script's code where error came from: errors the bridge makes (those of
// the program's objects, of Enumerator and VBArray) name the bridge; the first frame of
// their stack outside it is the script's.
int JsEngine::lineOf(const QJSValue &error) const
{
    if (!error.property(QStringLiteral("fileName")).toString().endsWith(bridgeFile))
        return std::max(0, error.property(QStringLiteral("lineNumber")).toInt());
    // Each frame is read as a function name, "@", a file, ":" and a line. From "f@:12" the part
    // after "@" is ":12"; the file before the colon is empty and so not the bridge's, and 12 is
    // returned.
    const QStringList frames = error.property(QStringLiteral("stack")).toString().split(u'\n');
    for (const QString &frame : frames) {
        const QString where = frame.mid(frame.lastIndexOf(u'@') + 1);
        const qsizetype colon = where.lastIndexOf(u':');
        if (colon < 0 || where.left(colon).endsWith(bridgeFile)) continue;
        return std::max(0, where.mid(colon + 1).toInt());
    }
    // No usable frame gives 0, and finished() then leaves the text of the line empty.
    return 0;
}

// Settles what a run came to and returns true only for success. An interruption returns false
// without touching m_error, so a caller tells it from an error by m_timedOut, which is set when
// the outermost run was the one interrupted.
bool JsEngine::finished(const QJSValue &result, const QString &code, bool threw)
{
    // Asked first, because the result of an interrupted run is itself an error and would be
    // reported as the script's.
    if (m_js->isInterrupted()) {
        m_js->setInterrupted(false);
        // The callers have lowered m_nesting by now, so 0 means that the outermost run has ended.
        if (m_nesting == 0) m_timedOut = true;
        return false;
    }
    // A thrown text or number is no Error object and looks like an ordinary result, so threw has
    // to be asked as well.
    if (!threw && !result.isError()) {
        // The script may have caught an error of an object; forgetting it keeps it from being
        // matched with a later one.
        m_pendingHostError.clear();
        m_pendingHostValue = QJSValue();
        return true;
    }
    ScriptError e;
    // Matches by identity: the uncaught value must be the very object hostError() made. If the
    // script caught that one and threw another, the other is reported below.
    if (m_pendingHostError.isSet() && result.strictlyEquals(m_pendingHostValue)) {
        e = m_pendingHostError;
    } else if (!result.isError()) {
        // throw 'text' and the like: no Error object to read.
        e.number = 5022;
        e.source = runtimeSource;
        e.description = QStringLiteral("Exception thrown and not caught");
    } else {
        // The error's number as the script sees it (0x800A0000 | n for the run-time errors),
        // given by the bridge for the engine's own errors.
        const qint32 number = result.property(QStringLiteral("number")).toInt();
        // An undeclared name gives 0x800A1391, whose low half is 5009. A number without that upper
        // half, as in new Error(7, "x"), stays 7.
        e.number = (quint32(number) & 0xFFFF0000u) == 0x800A0000u ? (number & 0xFFFF) : number;
        // An Error thrown without a number is reported under the same number as other thrown
        // values.
        if (e.number == 0) e.number = 5022;
        e.description = result.property(QStringLiteral("description")).toString();
        e.source = result.property(QStringLiteral("name")).toString() == u"SyntaxError" ? compileSource : runtimeSource;
    }
    m_pendingHostError.clear();
    m_pendingHostValue = QJSValue();
    e.line = lineOf(result);
    // The lines come from the code as it was handed in, though the engine may have run the
    // rewritten text, so this counts on rewriting to keep line numbers unchanged.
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
    // Only the outermost run clears a stop, so code started from inside a running script cannot
    // cancel one meant for that script.
    if (++m_nesting == 1) begin();
    // The engine fills the trace only when the code ended with an exception.
    QStringList trace;
    const QJSValue r = m_js->evaluate(code, QString(), 1, &trace);
    // Lowered before the caller goes on to finished(), which reads it.
    --m_nesting;
    *threw = !trace.isEmpty();
    return r;
}

// The code as the engine runs it: rewritten where JScript reads it otherwise, unless the
// rewritten code does not compile (then the code as written reports its own error).
QString JsEngine::prepare(const QString &code)
{
    const QString rewritten = rewriteJScriptSource(code);
    // Unchanged code skips the test compile.
    if (rewritten == code) return code;
    return m_compiles.call({rewritten}).toBool() ? rewritten : code;
}

bool JsEngine::addCode(const QString &code)
{
    bool threw = false;
    const QJSValue r = evaluate(prepare(code), &threw);
    // Gets the code as written, so that the error shows the author's own line; the value of the
    // last statement is dropped.
    return finished(r, code, threw);
}

Variant JsEngine::eval(const QString &expression, bool *ok)
{
    bool threw = false;
    const QJSValue r = evaluate(prepare(expression), &threw);
    const bool good = finished(r, expression, threw);
    if (ok) *ok = good;
    // Empty is returned for a failure and for an undefined result alike; ok tells them apart.
    return good ? fromScript(r) : Variant();
}

Variant JsEngine::run(const QString &procedure, const QList<Variant> &args, bool *ok)
{
    // Set first, so that the return for an unknown procedure reports failure as well.
    if (ok) *ok = false;
    QJSValue fn;
    QJSValueIterator it(m_js->globalObject());
    while (it.hasNext()) {
        it.next();
        // Compared without regard to case, though JScript itself tells case apart. If a script has
        // both main and Main, the first one met in the iteration is called.
        if (it.name().compare(procedure, Qt::CaseInsensitive) == 0 && it.value().isCallable()) {
            fn = it.value();
            break;
        }
    }
    if (!fn.isCallable()) {
        // No code has run at this point, so the error is written directly, without finished() and
        // without a line.
        m_error = ScriptError{5009, runtimeSource, QStringLiteral("'%1' is undefined").arg(procedure), {}, 0, 0};
        return Variant();
    }
    QJSValue list = m_js->newArray(quint32(args.size()));
    for (int i = 0; i < args.size(); ++i) list.setProperty(quint32(i), toScript(args[i]));
    if (++m_nesting == 1) begin();
    // The guard returns a pair: a script that does throw 'x' gives [false, 'x'], so threw becomes
    // true and finished() reports 5022, where a plain return of 'x' gives [true, 'x'].
    const QJSValue outcome = m_guard.call({fn, list});
    --m_nesting;
    // An interrupted call returns no outcome array; finished() reads the interruption first.
    const bool threw = outcome.isError() || !outcome.property(0).toBool();
    const QJSValue r = outcome.isError() ? outcome : outcome.property(1);
    // There is no code text to pass here, so an error from a called procedure has its line number
    // but an empty line text.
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
        // What is left is callable and was not there before the script. A variable that holds a
        // function counts as well, not just a function declaration.
        if (m_builtinGlobals.contains(it.name()) || !it.value().isCallable()) continue;
        // A function's length is the number of parameters it declares.
        out.append({it.name(), it.value().property(QStringLiteral("length")).toInt(), true});
    }
    return out;
}

void JsEngine::stop()
{
    // Qt allows this call from another thread, which is how a watchdog can end a script that is
    // still running. The flag stays set until finished() or begin() clears it.
    m_js->setInterrupted(true);
}

} // namespace script

// The module's entry point: a new engine, owned by the caller.
extern "C" Q_DECL_EXPORT script::JScriptEngine *zelmorCreateJScriptEngine()
{
    // C linkage keeps the exported name plain, so a loader can find the function by that name.
    return new script::JsEngine;
}

#include "JsEngine.moc"
