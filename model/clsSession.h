#pragma once

#include "platform/automation/DispatchClass.h"
#include "model/SessionMembers.h"

#include <QString>

#include <cstdint>

// The settings of one terminal session: a record of named values with no behaviour of its
// own. Scripts read and write the members by name (booleans as VB booleans, -1 for true).
// Objects are shared by reference (SessionRef); a new object holds the defaults.
class clsSession : public automation::DispatchClass<clsSession>
{
public:
#define SESSION_TYPE_Text QString
#define SESSION_TYPE_Bool bool
#define SESSION_TYPE_Int16 std::int16_t
#define SESSION_TYPE_Int32 std::int32_t
#define SESSION_TYPE_Port std::int32_t
#define SESSION_DECLARE_MEMBER(no, member, element, kind, def, group, rule, conn) \
    SESSION_TYPE_##kind member = def;
    SESSION_MEMBERS(SESSION_DECLARE_MEMBER)
#undef SESSION_DECLARE_MEMBER

    static const automation::MemberTable<clsSession> &memberTable();
};
