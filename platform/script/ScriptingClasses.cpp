/*
 * Fills a class registry with three factories. Each call of a factory makes a new object, so two
 * scripts that create the same class by name get separate objects and share no state through this
 * code.
 */
#include "platform/script/ScriptingClasses.h"

#include "platform/automation/ClassRegistry.h"
#include "platform/script/FileSystemObject.h"
#include "platform/script/RegExp.h"
#include "platform/script/ScriptingDictionary.h"

namespace script {

void registerScriptingClasses(automation::ClassRegistry &registry)
{
    registry.registerClass(QStringLiteral("Scripting.Dictionary"),
                           [] { return automation::ObjectRef(new ScriptingDictionary); });
    registry.registerClass(QStringLiteral("Scripting.FileSystemObject"),
                           [] { return automation::ObjectRef(new FileSystemObject); });
    registry.registerClass(QStringLiteral("VBScript.RegExp"), [] { return automation::ObjectRef(new RegExp); });
}

} // namespace script
