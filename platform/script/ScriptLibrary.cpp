/*
 * Stores the built-in functions and constants that scripts can use, and defines the core ones. The
 * deques own the entries and the hashes map lower-case names to pointers into them, so an entry,
 * once added, is overwritten in place and not moved or removed. standard() builds the shared set
 * once, core functions first and the runtime library after, so a later registration under the same
 * name wins. Mid's work is split into midRange and midValue because MidNode uses the same two
 * steps when it evaluates the call itself.
 */
#include "platform/script/ScriptLibrary.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/VariantArray.h"
#include "platform/script/RuntimeLibrary.h"

namespace script {

using automation::Arguments;
using automation::Variant;
using automation::VarType;
namespace Errors = automation::Errors;

// A member-wise copy would leave the new indexes pointing into the other library's deques, so each
// entry is added afresh and gets its own address.
ScriptLibrary::ScriptLibrary(const ScriptLibrary &other)
{
    for (const Builtin &b : other.m_functions) {
        addFunction(b.name, b.minArgs, b.maxArgs, b.function, b.runsScript);
        // addFunction takes neither mark, so both are set on the entry it has just appended; the
        // names are distinct, so back() is that entry.
        m_functions.back().intrinsic = b.intrinsic;
        m_functions.back().statementOnly = b.statementOnly;
    }
    for (auto it = other.m_constantIndex.cbegin(); it != other.m_constantIndex.cend(); ++it)
        addConstant(it.key(), *it.value());
}

void ScriptLibrary::addFunction(const QString &name, int minArgs, int maxArgs, BuiltinFunction function,
                                bool runsScript)
{
    const QString key = name.toLower();
    if (auto it = m_functionIndex.find(key); it != m_functionIndex.end()) {
        // Replace in place: compiled code keeps pointing at the same entry.
        Builtin &b = const_cast<Builtin &>(**it);
        // The fresh Builtin also drops intrinsic and statementOnly. MidNode tests intrinsic at
        // each evaluation, so a replaced Mid is called like an ordinary function from then on.
        b = Builtin{name, minArgs, maxArgs, std::move(function), runsScript};
        return;
    }
    m_functions.push_back(Builtin{name, minArgs, maxArgs, std::move(function), runsScript});
    m_functionIndex.insert(key, &m_functions.back());
}

// Has to follow addFunction, which clears the mark; an unknown name is ignored.
void ScriptLibrary::setIntrinsic(const QString &name, Intrinsic intrinsic)
{
    if (auto it = m_functionIndex.find(name.toLower()); it != m_functionIndex.end())
        const_cast<Builtin &>(**it).intrinsic = intrinsic;
}

void ScriptLibrary::setStatementOnly(const QString &name)
{
    if (auto it = m_functionIndex.find(name.toLower()); it != m_functionIndex.end())
        const_cast<Builtin &>(**it).statementOnly = true;
}

void ScriptLibrary::addConstant(const QString &name, const Variant &value)
{
    const QString key = name.toLower();
    if (auto it = m_constantIndex.find(key); it != m_constantIndex.end()) {
        const_cast<Variant &>(**it) = value;
        return;
    }
    m_constants.push_back(value);
    m_constantIndex.insert(key, &m_constants.back());
}

const Builtin *ScriptLibrary::function(const QString &lowerName) const
{
    return m_functionIndex.value(lowerName, nullptr);
}

const Variant *ScriptLibrary::constant(const QString &lowerName) const
{
    return m_constantIndex.value(lowerName, nullptr);
}

// Built on the first call and not deleted, so references to it hold until the process ends. What
// is added later reaches libraries copied after that, not copies already made.
ScriptLibrary &ScriptLibrary::standard()
{
    static ScriptLibrary *lib = [] {
        auto *l = new ScriptLibrary;
        registerCoreBuiltins(*l);
        registerRuntimeLibrary(*l);
        return l;
    }();
    return *lib;
}

namespace {

// False for a list that is too short and for a place left blank, so Mid(s, 2) and Mid(s, 2, ) are
// treated alike.
bool given(Arguments a, size_t i) { return a.size() > i && !a[i].isMissing(); }

// A whole-number argument (CLng's rule, without the call for the common types).
std::int32_t longArg(const Variant &v)
{
    if (v.type() == VarType::Integer) return v.integerValue();
    if (v.type() == VarType::Long) return v.longValue();
    return automation::CLng(v);
}

// One-character texts of the codes 0..255, made once and shared (no allocation per Mid or Chr).
Variant oneCharacter(QChar c)
{
    static const std::vector<QString> table = [] {
        std::vector<QString> t;
        for (int i = 0; i < 256; ++i) t.push_back(QString(QChar(i)));
        return t;
    }();
    return c.unicode() < 256 ? Variant(table[c.unicode()]) : Variant(QString(c));
}

// The text of a value for the string functions; null when the value is Null.
bool textOf(const Variant &v, QString &out)
{
    if (v.isNull()) return false;
    out = v.isString() ? v.stringValue() : automation::CStr(v);
    return true;
}

} // namespace

bool midRange(Variant &text, const Variant &start, const Variant *length, MidRange &out)
{
    // A Null number is error 94 before either is read, then both are read before either is checked.
    if (start.isNull() || (length && length->isNull())) automation::raiseError(Errors::InvalidUseOfNull);
    const std::int32_t first = longArg(start);
    // -1 stands for no length and goes on to QString::mid as "to the end"; the check below tests
    // length first so that this mark is not refused as negative.
    const std::int32_t count = length ? longArg(*length) : -1;
    // The numbers are checked before the text is looked at, so Mid(Null, 0) raises an error, while
    // Mid(Null, 1) gives Null.
    if (first < 1 || (length && count < 0)) automation::raiseError(Errors::InvalidProcedureCall);
    // A string is moved out without a copy, so the caller must not read text afterwards.
    if (text.isString()) out.text = std::move(text.stringValue());
    else if (!textOf(text, out.text)) return false;
    // Script positions count from 1, QString's from 0: Mid("hello", 2, 3) gives from 1 and count
    // 3, hence "ell".
    out.from = first - 1;
    out.count = count;
    return true;
}

Variant midValue(const MidRange &r)
{
    // The size test guards the index: a start past the end falls through to mid(), which gives an
    // empty text.
    if (r.count == 1 && r.from < r.text.size()) return oneCharacter(r.text[r.from]);
    return Variant(r.text.mid(r.from, r.count));
}

namespace {

int bound(Arguments a, bool upper)
{
    const Variant &v = a[0];
    if (!v.isArray()) automation::raiseError(Errors::TypeMismatch);
    const int dim = given(a, 1) ? automation::CLng(a[1]) : 1;
    // Dimensions count from 1, so an array that reports none fails even for the default of 1.
    if (dim < 1 || dim > v.arrayValue().dimensions()) automation::raiseError(Errors::SubscriptOutOfRange);
    return upper ? v.arrayValue().upperBound(dim) : v.arrayValue().lowerBound(dim);
}

} // namespace

void registerCoreBuiltins(ScriptLibrary &lib)
{
    using automation::changeType;
    auto conversion = [&lib](const char *name, VarType type) {
        lib.addFunction(QString::fromLatin1(name), 1, 1,
                        [type](ScriptEngine &, Arguments a) { return changeType(a[0], type); });
    };
    conversion("CBool", VarType::Boolean);
    conversion("CByte", VarType::Byte);
    conversion("CInt", VarType::Integer);
    conversion("CLng", VarType::Long);
    conversion("CSng", VarType::Single);
    conversion("CDbl", VarType::Double);
    conversion("CCur", VarType::Currency);
    conversion("CDate", VarType::Date);
    conversion("CStr", VarType::String);

    lib.addFunction(QStringLiteral("Len"), 1, 1, [](ScriptEngine &, Arguments a) {
        QString s;
        // Null gives Null, not 0; other values are measured by their text, so Len(123) is 3.
        if (!textOf(a[0], s)) return Variant::null();
        return Variant(std::int32_t(s.size()));
    });
    lib.addFunction(QStringLiteral("Mid"), 2, 3, [](ScriptEngine &, Arguments a) {
        MidRange r;
        if (!midRange(a[0], a[1], given(a, 2) ? &a[2] : nullptr, r)) return Variant::null();
        return midValue(r);
    });
    // With this mark builtinCall makes a MidNode, which falls back to the function above when an
    // argument is left blank.
    lib.setIntrinsic(QStringLiteral("Mid"), Intrinsic::Mid);
    lib.addFunction(QStringLiteral("Left"), 2, 2, [](ScriptEngine &, Arguments a) {
        // The count is checked before the text, so Left(Null, -1) raises an error. A count beyond
        // the length gives the whole text.
        const std::int32_t n = longArg(a[1]);
        if (n < 0) automation::raiseError(Errors::InvalidProcedureCall);
        QString s;
        if (!textOf(a[0], s)) return Variant::null();
        return Variant(s.left(n));
    });
    lib.addFunction(QStringLiteral("Right"), 2, 2, [](ScriptEngine &, Arguments a) {
        const std::int32_t n = longArg(a[1]);
        if (n < 0) automation::raiseError(Errors::InvalidProcedureCall);
        QString s;
        if (!textOf(a[0], s)) return Variant::null();
        return Variant(s.right(n));
    });
    lib.addFunction(QStringLiteral("Chr"), 1, 1, [](ScriptEngine &, Arguments a) {
        const std::int32_t c = longArg(a[0]);
        if (c < 0 || c > 255) automation::raiseError(Errors::InvalidProcedureCall);
        return oneCharacter(QChar(c));
    });
    lib.addFunction(QStringLiteral("Asc"), 1, 1, [](ScriptEngine &, Arguments a) {
        // Tested here because textOf's result is ignored below; otherwise Null would be reported
        // as an empty text, with a different error.
        if (a[0].isNull()) automation::raiseError(Errors::InvalidUseOfNull);
        QString s;
        textOf(a[0], s);
        if (s.isEmpty()) automation::raiseError(Errors::InvalidProcedureCall);
        return Variant(std::int16_t(s[0].unicode() & 0xFF));
    });
    lib.addFunction(QStringLiteral("UBound"), 1, 2, [](ScriptEngine &, Arguments a) {
        return Variant(std::int32_t(bound(a, true)));
    });
    lib.addFunction(QStringLiteral("LBound"), 1, 2, [](ScriptEngine &, Arguments a) {
        return Variant(std::int32_t(bound(a, false)));
    });
    // -1 switches off the upper limit in bindLate's argument count check, and 0 lets Array()
    // through without arguments.
    lib.addFunction(QStringLiteral("Array"), 0, -1, [](ScriptEngine &, Arguments a) {
        return Variant(automation::VariantArray::fromList(QList<Variant>(a.begin(), a.end())));
    });
    lib.addFunction(QStringLiteral("IsNull"), 1, 1, [](ScriptEngine &, Arguments a) { return Variant(a[0].isNull()); });
    lib.addFunction(QStringLiteral("IsEmpty"), 1, 1, [](ScriptEngine &, Arguments a) { return Variant(a[0].isEmpty()); });
    lib.addFunction(QStringLiteral("IsObject"), 1, 1, [](ScriptEngine &, Arguments a) { return Variant(a[0].isObject()); });
    lib.addFunction(QStringLiteral("IsArray"), 1, 1, [](ScriptEngine &, Arguments a) { return Variant(a[0].isArray()); });
    lib.addFunction(QStringLiteral("TypeName"), 1, 1, [](ScriptEngine &, Arguments a) { return Variant(a[0].typeName()); });
    lib.addFunction(QStringLiteral("VarType"), 1, 1, [](ScriptEngine &, Arguments a) {
        return Variant(std::int16_t(a[0].varType()));
    });

    lib.addFunction(QStringLiteral("CreateObject"), 1, 2, [](ScriptEngine &, Arguments a) {
        return Variant(automation::CreateObject(automation::CStr(a[0])));
    });

    lib.addConstant(QStringLiteral("vbCrLf"), Variant(QStringLiteral("\r\n")));
    lib.addConstant(QStringLiteral("vbCr"), Variant(QStringLiteral("\r")));
    lib.addConstant(QStringLiteral("vbLf"), Variant(QStringLiteral("\n")));
    lib.addConstant(QStringLiteral("vbTab"), Variant(QStringLiteral("\t")));
    lib.addConstant(QStringLiteral("vbNullString"), Variant(QString()));
    // The value exceeds the signed 32-bit range and wraps to -2147221504, so vbObjectError + 1 is
    // -2147221503 in a script.
    lib.addConstant(QStringLiteral("vbObjectError"), Variant(std::int32_t(0x80040000u)));
}

} // namespace script
