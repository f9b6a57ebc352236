#pragma once

#include "platform/automation/ObjectRef.h"

#include <QString>

// The script manager: runs a function of a script file of the scripts folder, or one
// expression, for the session whose "Host" is given. A failure gives the empty text.
class clsScriptMgr
{
public:
    // "file.function": the file's code (file + ".vbs" in the scripts folder) loaded, then
    // the function run; its result as text. A name with a folder in it reads nothing.
    QString FunctionCall(const QString &name, const automation::ObjectRef &host);
    // The value of one expression, as text.
    QString ExecuteStatement(const QString &code, const automation::ObjectRef &host);
};

// The program's one script manager, made on first use.
clsScriptMgr &objScriptMgr();
