#pragma once

#include "platform/automation/DispatchObject.h"

#include <QJSValue>
#include <QObject>

namespace script {

class JsEngine;

// A dispatch object as JScript code sees it: the engine wraps the handle in a Proxy so that
// obj.Member, obj.Member(args), obj.Member = v and obj(args) become calls by name. Errors
// of the object are thrown into the script, never through it.
class JsDispatchHandle : public QObject
{
    Q_OBJECT
public:
    JsDispatchHandle(JsEngine &owner, automation::ObjectRef object);
    const automation::ObjectRef &object() const { return m_object; }

    Q_INVOKABLE bool has(const QString &name) const;
    // What obj.name gives: 0 no such member, 1 the member's value (a property read without
    // arguments), 2 something to call (a method, a property with arguments, or a member the
    // object cannot tell: read only when its value is used).
    Q_INVOKABLE int kind(const QString &name) const;
    Q_INVOKABLE QJSValue get(const QString &name);
    Q_INVOKABLE QJSValue call(const QString &name, const QJSValue &args);
    Q_INVOKABLE void put(const QString &name, const QJSValue &value);
    // obj.name(args) = value: a put with index arguments.
    Q_INVOKABLE void putIndexed(const QString &name, const QJSValue &args, const QJSValue &value);

private:
    template<typename F> QJSValue guarded(F &&body);
    automation::DispId id(const QString &name) const;

    JsEngine &m_owner;
    automation::ObjectRef m_object;
};

} // namespace script
