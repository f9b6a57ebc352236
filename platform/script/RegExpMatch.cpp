/*
 * Holds one match as its own values, so that it stays usable after the RegExp object changes, and
 * gives scripts its groups singly or as a collection.
 */
#include "platform/script/RegExpMatch.h"

#include "platform/script/ValueCollection.h"

namespace script {

RegExpMatch::RegExpMatch(QString value, std::int32_t firstIndex, QList<automation::Variant> subMatches)
    : m_value(std::move(value)), m_firstIndex(firstIndex), m_subMatches(std::move(subMatches))
{
}

const automation::MemberTable<RegExpMatch> &RegExpMatch::memberTable()
{
    static const automation::MemberTable<RegExpMatch> table =
        automation::MemberTable<RegExpMatch>(QStringLiteral("IMatch2"))
            .property(QStringLiteral("Value"), &RegExpMatch::value)
            .defaultMember(QStringLiteral("Value"))
            .property(QStringLiteral("FirstIndex"), &RegExpMatch::firstIndex)
            .property(QStringLiteral("Length"), &RegExpMatch::length)
            .property(QStringLiteral("SubMatches"), &RegExpMatch::subMatches);
    return table;
}

automation::Variant RegExpMatch::subMatches(const automation::Variant &index) const
{
    // The index counts from 0: with two groups 0 and 1 are valid, and 2 raises
    // InvalidProcedureCall. Without an index each call builds a new collection from the stored
    // groups.
    if (!index.isMissing()) {
        const std::int32_t i = automation::CLng(index);
        if (i < 0 || i >= m_subMatches.size()) automation::raiseError(automation::Errors::InvalidProcedureCall);
        return m_subMatches[i];
    }
    return automation::Variant(automation::ObjectRef(new ValueCollection(QStringLiteral("ISubMatches"), m_subMatches)));
}

} // namespace script
