/*
 * Expands SESSION_MEMBERS into a table built once, on first use, where each entry carries a typed
 * pointer to its clsSession field. value() and setValue() visit that pointer to reach the member
 * in whichever session they are given.
 */
#include "model/SessionMemberInfo.h"

#include "platform/automation/Conversions.h"

using automation::Variant;

const QList<SessionMemberInfo> &SessionMemberInfo::all()
{
#define SESSION_MEMBER_INFO(no, member, element, kind, def, group, rule, conn) \
    SessionMemberInfo{no, QStringLiteral(#member), QStringLiteral(#element), kind, group, rule, conn != 0, \
                      &clsSession::member},
    static const QList<SessionMemberInfo> members{SESSION_MEMBERS(SESSION_MEMBER_INFO)};
#undef SESSION_MEMBER_INFO
    return members;
}

QString SessionMemberInfo::groupName(Group group)
{
#define SESSION_GROUP_NAME(g) QStringLiteral(#g),
    static const QString names[] = {SESSION_GROUPS(SESSION_GROUP_NAME)};
#undef SESSION_GROUP_NAME
    // The enum and this array both expand SESSION_GROUPS, so the index matches: details is 0,
    // connection 1.
    return names[group];
}

Variant SessionMemberInfo::value(const clsSession &session) const
{
    return std::visit([&](auto field) { return Variant(session.*field); }, this->field);
}

void SessionMemberInfo::setValue(clsSession &session, const Variant &value) const
{
    std::visit(
        [&](auto field) {
            using T = std::remove_reference_t<decltype(session.*field)>;
            // The field's C++ type, not kind, picks the conversion: a Port member, being 32-bit,
            // takes the CLng branch like Int32.
            if constexpr (std::is_same_v<T, QString>)
                session.*field = automation::CStr(value);
            else if constexpr (std::is_same_v<T, bool>)
                session.*field = automation::CBool(value);
            else if constexpr (std::is_same_v<T, std::int16_t>)
                session.*field = automation::CInt(value);
            else
                session.*field = automation::CLng(value);
        },
        field);
}
