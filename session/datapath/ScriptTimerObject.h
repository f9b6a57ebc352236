#pragma once

#include "platform/automation/DispatchClass.h"

#include <QPointer>

class clsTimer;

// A clsTimer as scripts reach it ("Host.Timer"): Name, Interval, Enabled, Tag and Reset by
// name. The timer stays owned by its holder; once it is gone every member raises "Object
// variable not set".
class ScriptTimerObject : public automation::DispatchClass<ScriptTimerObject>
{
public:
    explicit ScriptTimerObject(clsTimer *timer);
    static const automation::MemberTable<ScriptTimerObject> &memberTable();

    QString Name() const;
    void setName(const QString &name);
    qint32 Interval() const;
    void setInterval(qint32 interval);
    bool Enabled() const;
    void setEnabled(bool enabled);
    automation::Variant Tag() const;
    void setTag(const automation::Variant &tag);
    void Reset();

private:
    clsTimer &timer() const;

    QPointer<clsTimer> m_timer;
};
