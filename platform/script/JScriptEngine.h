#pragma once

#include "platform/automation/DispatchObject.h"
#include "platform/automation/Variant.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptError.h"

#include <QJSEngine>
#include <QJSValue>
#include <QSet>

#include <memory>

namespace script {

// JScript behind the script control, on QJSEngine: named objects are reachable through a
// proxy (their members too, when added as globals), "new ActiveXObject(progId)" creates
// objects of the class registry, the global functions are the procedures. stop() is
// thread-safe; the running code then ends with a time-out.
class JScriptEngine
{
public:
    JScriptEngine();
    ~JScriptEngine();

    void reset();
    void addObject(const QString &name, const automation::ObjectRef &object, bool membersAsGlobals);
    bool addCode(const QString &code);
    automation::Variant eval(const QString &expression, bool *ok = nullptr);
    automation::Variant run(const QString &procedure, const QList<automation::Variant> &args, bool *ok = nullptr);
    QList<ProcedureInfo> procedures() const;
    void stop();
    bool timedOut() const { return m_timedOut; }
    const ScriptError &error() const { return m_error; }
    // Creation of objects by ProgID (ActiveXObject); the control applies its safe subset here.
    void setObjectFactory(std::function<automation::ObjectRef(const QString &)> factory) { m_factory = std::move(factory); }

    // Used by the handles.
    QJSValue toScript(const automation::Variant &value);
    automation::Variant fromScript(const QJSValue &value);
    void hostError(int number, const QString &description, const QString &source);
    QJSEngine &js() { return *m_js; }
    automation::ObjectRef createObject(const QString &progId);

private:
    void begin();
    QJSValue evaluate(const QString &code, bool *threw);
    bool finished(const QJSValue &result, const QString &code, bool threw);

    std::unique_ptr<QJSEngine> m_js;
    QJSValue m_wrap, m_bridgeMembers, m_guard;
    QSet<QString> m_builtinGlobals;
    QStringList m_memberScopes;   // names of the objects whose members are globals
    ScriptError m_error;
    ScriptError m_pendingHostError;
    bool m_timedOut = false;
    int m_nesting = 0;
    std::function<automation::ObjectRef(const QString &)> m_factory;
};

} // namespace script
