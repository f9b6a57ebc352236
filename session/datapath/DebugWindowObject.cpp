/*
 * Gives scripts access to the one debug window: the member table binds two script names to
 * methods, and Post turns its variant into a string before handing it on.
 */
#include "session/datapath/DebugWindowObject.h"

#include "platform/automation/Conversions.h"
#include "session/datapath/frmDebug.h"

const automation::MemberTable<DebugWindowObject> &DebugWindowObject::memberTable()
{
    using O = DebugWindowObject;
    static const automation::MemberTable<O> table = automation::MemberTable<O>("frmDebug")
        .method("Post", &O::Post)
        .method("Clear", &O::Clear);
    return table;
}

void DebugWindowObject::Post(const automation::Variant &DATA)
{
    frmDebug::instance().Post(automation::CStr(DATA));
}

void DebugWindowObject::Clear()
{
    frmDebug::instance().Clear();
}
