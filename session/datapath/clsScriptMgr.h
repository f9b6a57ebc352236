#pragma once

#include "platform/automation/ObjectRef.h"

#include <QString>

#include <memory>

namespace script {
class ScriptControl;
struct ScriptError;
}

// The script manager: runs one VBScript expression, or a function of a script file of the
// scripts folder, for the session whose "Host" is given; every call resets the engine
// first, so nothing survives from one call to the next. Script errors and time-outs are
// reported in boxes ("Scripting Error"); a failed call gives the empty text.
//
// A call made while a script of the manager runs (a script that sends a line holding a
// script call) runs in a second engine set up the same way and released after the call,
// never in the running one; beyond a depth of 8 such calls give the empty text.
class clsScriptMgr
{
public:
    clsScriptMgr();
    ~clsScriptMgr();

    // "file.expression": the file's code (file + ".vbs" in the scripts folder, read as
    // Latin-1) loaded and run, then the expression after the first point evaluated. A name
    // with a folder in it reads nothing.
    QString FunctionCall(const QString &SCCmd, const automation::ObjectRef &ScriptHostInterface);
    // The value of one expression, as text.
    QString ExecuteStatement(const QString &SCCmd, const automation::ObjectRef &ScriptHostInterface);

    // The engines' time limit in milliseconds (the control's default unless set).
    void setTimeout(int msecs);

private:
    template<typename F> QString withEngine(const automation::ObjectRef &host, F &&body);

    std::unique_ptr<script::ScriptControl> SC;
    int m_depth = 0;
    int m_timeout = -1; // below 0: the control's default
};

// The program's one script manager, made on first use.
clsScriptMgr &objScriptMgr();
