#pragma once

#include "platform/automation/DispatchObject.h"
#include "platform/automation/Variant.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptError.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace script {

// JScript as the script control sees it: named objects, code, expressions and procedures,
// as for the VBScript engine. The engine itself (on the toolkit's JavaScript engine) lives
// in a module loaded the first time a control chooses JScript, so that a start-up of the
// program does not load and relocate the toolkit's QML library. stop() is thread-safe; the
// running code then ends with a time-out.
class JScriptEngine
{
public:
    virtual ~JScriptEngine() = default;

    virtual void reset() = 0;
    virtual void addObject(const QString &name, const automation::ObjectRef &object, bool membersAsGlobals) = 0;
    virtual bool addCode(const QString &code) = 0;
    virtual automation::Variant eval(const QString &expression, bool *ok = nullptr) = 0;
    virtual automation::Variant run(const QString &procedure, const QList<automation::Variant> &args,
                                    bool *ok = nullptr) = 0;
    virtual QList<ProcedureInfo> procedures() const = 0;
    virtual void stop() = 0;
    virtual bool timedOut() const = 0;
    virtual const ScriptError &error() const = 0;
    // Creation of objects by ProgID (ActiveXObject); the control applies its safe subset here.
    virtual void setObjectFactory(std::function<automation::ObjectRef(const QString &)> factory) = 0;
};

// A new engine from the module (loaded on the first call and never unloaded); null when the
// module cannot be loaded, with the reason in error.
std::unique_ptr<JScriptEngine> createJScriptEngine(QString *error = nullptr);

// Where the module is looked for: the program's library folder beside its bin/.
QString jscriptModulePath();

// Tests only: look for the module at path instead (empty: where the program looks).
void setJScriptModulePath(const QString &path);

} // namespace script
