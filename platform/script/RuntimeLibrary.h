#pragma once

#include "platform/script/ScriptDate.h"

namespace script {

class ScriptLibrary;

// The rest of the VBScript runtime library on top of the core builtins: string, math,
// date, formatting and test functions, Eval/Execute/GetRef, MsgBox/InputBox, GetObject and
// the vb... constants. Also registers the Scripting classes with the class registry.
void registerRuntimeLibrary(ScriptLibrary &library);

} // namespace script
