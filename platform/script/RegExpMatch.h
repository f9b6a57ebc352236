#pragma once

#include "platform/automation/DispatchClass.h"

namespace script {

// One match of RegExp.Execute: Value (the default member), FirstIndex (0-based), Length,
// SubMatches (the groups; Empty for a group that took no part).
class RegExpMatch : public automation::DispatchClass<RegExpMatch>
{
public:
    RegExpMatch(QString value, std::int32_t firstIndex, QList<automation::Variant> subMatches);
    static const automation::MemberTable<RegExpMatch> &memberTable();

    QString value() const { return m_value; }
    std::int32_t firstIndex() const { return m_firstIndex; }
    std::int32_t length() const { return std::int32_t(m_value.size()); }
    // SubMatches(i) gives the group directly.
    automation::Variant subMatches(const automation::Variant &index) const;

private:
    QString m_value;
    std::int32_t m_firstIndex;
    QList<automation::Variant> m_subMatches;
};

} // namespace script
