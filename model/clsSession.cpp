/*
 * Builds the one table through which scripts reach a session's members by name. Each entry pairs a
 * getter and a setter that hand the work to the member's SessionMemberInfo, so a member listed
 * there needs no code here.
 */
#include "model/clsSession.h"

#include "model/SessionMemberInfo.h"

#include <algorithm>

using automation::Arguments;
using automation::Variant;

const automation::MemberTable<clsSession> &clsSession::memberTable()
{
    static const automation::MemberTable<clsSession> table = [] {
        automation::MemberTable<clsSession> t(QStringLiteral("clsSession"));
        QList<const SessionMemberInfo *> byNumber;
        for (const SessionMemberInfo &info : SessionMemberInfo::all())
            byNumber.append(&info);
        // Pointers are sorted, leaving all() in its own order; the lambdas below keep them, so the
        // entries must outlive the table.
        std::sort(byNumber.begin(), byNumber.end(),
                  [](const SessionMemberInfo *a, const SessionMemberInfo *b) { return a->number < b->number; });
        for (const SessionMemberInfo *info : byNumber) {
            t.property(
                info->member,
                [info](clsSession &s, Arguments args) -> Variant {
                    if (!args.empty())
                        automation::raiseError(automation::Errors::WrongArgumentCount);
                    return info->value(s);
                },
                [info](clsSession &s, Arguments args) -> Variant {
                    // The count is checked before args[0] is touched.
                    if (args.size() != 1)
                        automation::raiseError(automation::Errors::WrongArgumentCount);
                    info->setValue(s, args[0]);
                    return Variant();
                });
        }
        return t;
    }();
    return table;
}
