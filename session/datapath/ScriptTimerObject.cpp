/*
 * Passes script calls by name on to a clsTimer that something else owns. The member table ties
 * each script name to a method here, and those methods reach the timer through timer(), which
 * tests the guarded pointer on every call, so a timer destroyed in the meantime raises a script
 * error instead of being dereferenced.
 */
#include "session/datapath/ScriptTimerObject.h"

#include "foundation/clsTimer.h"
#include "platform/automation/AutomationError.h"

using namespace automation;

ScriptTimerObject::ScriptTimerObject(clsTimer *timer)
    : m_timer(timer)
{
}

clsTimer &ScriptTimerObject::timer() const
{
    if (!m_timer)
        raiseError(Errors::ObjectVariableNotSet);
    return *m_timer;
}

const MemberTable<ScriptTimerObject> &ScriptTimerObject::memberTable()
{
    using O = ScriptTimerObject;
    // Built on the first call and shared by every instance; the strings are the names scripts use,
    // so changing one breaks them.
    static const MemberTable<O> table = MemberTable<O>("clsTimer")
        .property("Name", &O::Name, &O::setName)
        .property("Interval", &O::Interval, &O::setInterval)
        .property("Enabled", &O::Enabled, &O::setEnabled)
        .property("Tag", &O::Tag, &O::setTag)
        .method("Reset", &O::Reset);
    return table;
}

QString ScriptTimerObject::Name() const { return timer().Name(); }
void ScriptTimerObject::setName(const QString &name) { timer().setName(name); }
qint32 ScriptTimerObject::Interval() const { return timer().Interval(); }
void ScriptTimerObject::setInterval(qint32 interval) { timer().setInterval(interval); }
bool ScriptTimerObject::Enabled() const { return timer().Enabled(); }
void ScriptTimerObject::setEnabled(bool enabled) { timer().setEnabled(enabled); }
Variant ScriptTimerObject::Tag() const { return timer().Tag(); }
void ScriptTimerObject::setTag(const Variant &tag) { timer().setTag(tag); }
void ScriptTimerObject::Reset() { timer().Reset(); }
