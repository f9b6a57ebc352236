#pragma once

#include <QString>

namespace script {

// The error a script raised or a compile failed with, as the error object reports it.
struct ScriptError {
    int number = 0;          // VBScript number (e.g. 13 "Type mismatch", 1002 "Syntax error")
    QString source;          // "Microsoft VBScript compilation error" / "... runtime error" or an object's
    QString description;
    QString text;            // source line of the failing statement
    int line = 0;            // 1-based, in the code unit that failed
    int column = 0;          // 0-based
    int unit = -1;           // the code that failed: 0 text given to Eval, 1.. code added since the
                             // last reset, in order; -1 when not known

    bool isSet() const { return number != 0; }
    void clear() { *this = ScriptError(); }
};

// Thrown inside the engine; the engine completes it with position and text.
struct ScriptException {
    int number = 0;
    QString description;
    QString source;
    int line = 0, column = 0;   // known for compile errors; 0 for run-time ones
};

// VBScript's wording for the numbers the engine itself raises.
QString scriptErrorDescription(int number);

} // namespace script
