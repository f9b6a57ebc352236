#pragma once

#include "platform/automation/DispatchClass.h"

// The script debug window as scripts reach it ("Host.DebugWindow"): Post(DATA) and Clear.
// Each call goes to the one frmDebug, made and shown first when it is not loaded.
class DebugWindowObject : public automation::DispatchClass<DebugWindowObject>
{
public:
    static const automation::MemberTable<DebugWindowObject> &memberTable();

    void Post(const automation::Variant &DATA);
    void Clear();
};
