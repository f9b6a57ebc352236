#pragma once

#include "platform/script/ScriptAst.h"
#include "platform/script/ScriptRuntime.h"

namespace script {

// Turns a parsed unit into runnable code against one runtime. Names are resolved here:
// locals to frame vars, globals to their addresses, procedures, classes and built-ins to
// what they stand for; names not known yet are bound on first use. On a compile error
// (ScriptException) the runtime is left as it was.
class ScriptCompiler
{
public:
    // The unit's top-level code as a procedure without parameters; its globals,
    // procedures and classes are in the runtime once this returns.
    static std::unique_ptr<Procedure> compileProgram(ScriptRuntime &rt, Program &program, int unit);
    // An expression as the body of a procedure whose result is its value.
    static std::unique_ptr<Procedure> compileExpression(ScriptRuntime &rt, Expr &expression, int unit);
};

} // namespace script
