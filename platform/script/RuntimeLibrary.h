#pragma once

class QDateTime;

namespace script {

class ScriptLibrary;

// A date and time as a script's Date value (local time, whole seconds).
double scriptDate(const QDateTime &time);

// The rest of the VBScript runtime library on top of the core builtins: string, math,
// date, formatting and test functions, Eval/Execute/GetRef, MsgBox/InputBox, GetObject and
// the vb... constants. Also registers the Scripting classes with the class registry.
void registerRuntimeLibrary(ScriptLibrary &library);

} // namespace script
