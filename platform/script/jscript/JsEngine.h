#pragma once

#include "platform/script/JScriptEngine.h"

#include <QJSEngine>
#include <QJSValue>
#include <QSet>

#include <memory>

namespace script {

// JScript on QJSEngine: named objects are reachable through a proxy (their members too,
// when added as globals), "new ActiveXObject(progId)" creates objects of the class
// registry, the global functions are the procedures.
class JsEngine final : public JScriptEngine
{
public:
    JsEngine();
    ~JsEngine() override;

    void reset() override;
    void addObject(const QString &name, const automation::ObjectRef &object, bool membersAsGlobals) override;
    bool addCode(const QString &code) override;
    automation::Variant eval(const QString &expression, bool *ok = nullptr) override;
    automation::Variant run(const QString &procedure, const QList<automation::Variant> &args,
                            bool *ok = nullptr) override;
    QList<ProcedureInfo> procedures() const override;
    void stop() override;
    bool timedOut() const override { return m_timedOut; }
    const ScriptError &error() const override { return m_error; }
    void setObjectFactory(std::function<automation::ObjectRef(const QString &)> factory) override
    {
        m_factory = std::move(factory);
    }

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
