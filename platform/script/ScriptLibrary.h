#pragma once

#include "platform/automation/DispatchObject.h"
#include "platform/automation/Variant.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>

namespace script {

class ScriptEngine;

// A built-in function of the language (Mid, Len, CInt, ...). Arguments arrive by value;
// left-out optional ones are Variant::missing(). Raises AutomationError on bad input.
using BuiltinFunction = std::function<automation::Variant(ScriptEngine &engine, automation::Arguments args)>;

// Core functions whose calls the compiler evaluates itself while nobody has replaced them.
enum class Intrinsic : std::uint8_t { None, Mid };

struct Builtin {
    QString name;
    int minArgs = 0;
    int maxArgs = 0;      // -1: any number
    BuiltinFunction function;
    bool runsScript = false;   // may run script code (Eval, Execute): never evaluated out of order
    Intrinsic intrinsic = Intrinsic::None;   // a function given again under its name is None
    bool statementOnly = false;   // a statement (Randomize): its call for a value is a type mismatch
};

// The built-in functions and constants that scripts see, by name (without regard to
// case). An engine takes a copy of the standard set when it is made; the runtime library
// adds its own through the same calls. A name defined by a script hides a built-in one.
class ScriptLibrary
{
public:
    ScriptLibrary() = default;
    ScriptLibrary(const ScriptLibrary &other);
    ScriptLibrary &operator=(const ScriptLibrary &other) = delete;

    void addFunction(const QString &name, int minArgs, int maxArgs, BuiltinFunction function,
                     bool runsScript = false);
    void addConstant(const QString &name, const automation::Variant &value);
    // Marks the function of that name as the core one the compiler knows.
    void setIntrinsic(const QString &name, Intrinsic intrinsic);
    void setStatementOnly(const QString &name);

    const Builtin *function(const QString &lowerName) const;
    const automation::Variant *constant(const QString &lowerName) const;

    // The set every new engine starts with (the core functions, then whatever was
    // registered on it at start-up).
    static ScriptLibrary &standard();

private:
    std::deque<Builtin> m_functions;              // stable addresses: compiled code points here
    QHash<QString, const Builtin *> m_functionIndex;
    std::deque<automation::Variant> m_constants;
    QHash<QString, const automation::Variant *> m_constantIndex;
};

// The core functions the language needs for itself (conversions, Len, Mid, Chr, arrays,
// type tests); the runtime library registers the rest.
void registerCoreBuiltins(ScriptLibrary &library);

// What Mid(text, start[, length]) takes: the text (moved out of text when it is a string)
// and the range of it QString::mid gives for from and count. false when the text is Null.
// Raises Mid's errors.
struct MidRange {
    QString text;
    qsizetype from = 0;
    qsizetype count = -1;   // -1: to the end
};
bool midRange(automation::Variant &text, const automation::Variant &start, const automation::Variant *length,
              MidRange &out);
// The value of Mid for a range: a shared one-character text where it is one character.
automation::Variant midValue(const MidRange &range);

} // namespace script
