#pragma once

#include "platform/script/JScriptEngine.h"

#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QSet>

#include <memory>

namespace script {

// JScript on QJSEngine: named objects are reachable through a proxy (their members too,
// when added as globals), "new ActiveXObject(progId)" creates objects of the class
// registry, the global functions are the procedures. JScript's own additions (Enumerator,
// VBArray, GetObject, ScriptEngine..., the number and description of errors, getYear) are
// defined by the bridge script; code is rewritten where JScript reads otherwise
// (JsSourceRewriter.h).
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
    // The identifier of name on object, kept per class of object (DispatchObject::memberSet).
    automation::DispId memberId(const automation::DispatchObject &object, const QString &name);

private:
    void begin();
    QString prepare(const QString &code);
    int classKey(const automation::DispatchObject &object);
    void forgetEndedMemberSets();
    QJSValue evaluate(const QString &code, bool *threw);
    bool finished(const QJSValue &result, const QString &code, bool threw);
    int lineOf(const QJSValue &error) const;

    std::unique_ptr<QJSEngine> m_js;
    QJSValue m_wrap, m_bridgeMembers, m_guard, m_makeError, m_markArray, m_compiles;
    QSet<QString> m_builtinGlobals;
    QStringList m_memberScopes;   // names of the objects whose members are globals
    ScriptError m_error;
    ScriptError m_pendingHostError;
    QJSValue m_pendingHostValue;   // the error object thrown for m_pendingHostError
    QHash<const void *, int> m_classKeys;
    QHash<std::pair<const void *, QString>, automation::DispId> m_memberIds;
    std::uint32_t m_memberSetGeneration = 0;
    int m_lastClassKey = 0;
    bool m_timedOut = false;
    int m_nesting = 0;
    std::function<automation::ObjectRef(const QString &)> m_factory;
};

} // namespace script
