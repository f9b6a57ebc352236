#pragma once

namespace automation { class ClassRegistry; }

namespace script {

// Registers "Scripting.Dictionary", "Scripting.FileSystemObject" and "VBScript.RegExp"
// (what "New RegExp" makes) in-process.
void registerScriptingClasses(automation::ClassRegistry &registry);

} // namespace script
