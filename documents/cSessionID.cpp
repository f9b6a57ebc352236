/*
 * Publishes a registry record's fields to scripts under fixed names. The table holds one getter
 * and setter pair per field, each capturing a pointer to the member and applying it to the record
 * it is called on, so one table serves all records.
 */
#include "documents/cSessionID.h"

#include "platform/automation/Conversions.h"

using automation::Arguments;
using automation::MemberTable;
using automation::Variant;

namespace {

// A field scripts read and write by name.
template<typename F>
void field(MemberTable<cSessionID> &table, const QString &name, F cSessionID::*member)
{
    table.property(
        name, [member](cSessionID &r, Arguments) { return Variant(r.*member); },
        [member](cSessionID &r, Arguments args) {
            // The member's type picks the branch at compile time: text goes through CStr, the rest
            // through CLng. The new value is the last argument.
            if constexpr (std::is_same_v<F, QString>)
                r.*member = automation::CStr(args.back());
            else
                r.*member = automation::CLng(args.back());
            return Variant();
        });
}

} // namespace

const MemberTable<cSessionID> &cSessionID::memberTable()
{
    static const MemberTable<cSessionID> table = [] {
        MemberTable<cSessionID> t(QStringLiteral("cSessionID"));
        field(t, QStringLiteral("SessionID"), &cSessionID::SessionID);
        field(t, QStringLiteral("SessionName"), &cSessionID::SessionName);
        field(t, QStringLiteral("sessionFile"), &cSessionID::sessionFile);
        field(t, QStringLiteral("SessionIndex"), &cSessionID::SessionIndex);
        field(t, QStringLiteral("SessionType"), &cSessionID::SessionType);
        field(t, QStringLiteral("SessionCreated"), &cSessionID::SessionCreated);
        return t;
    }();
    return table;
}
