#pragma once

#include "platform/automation/DispatchClass.h"

#include <QList>
#include <QStringList>

namespace script {

// A read-only collection scripts walk with For Each or index with Item (the default
// member): the Matches and SubMatches of a RegExp, the Files and SubFolders of a folder.
// Item takes a 0-based position or, when the collection has names, a name (compared
// without regard to case).
class ValueCollection : public automation::DispatchClass<ValueCollection>
{
public:
    ValueCollection(QString className, QList<automation::Variant> items, QStringList names = {});
    static const automation::MemberTable<ValueCollection> &memberTable();

    QString className() const override { return m_className; }
    std::int32_t count() const { return std::int32_t(m_items.size()); }
    automation::Variant item(const automation::Variant &index) const;

private:
    QString m_className;
    QList<automation::Variant> m_items;
    QStringList m_names;
};

} // namespace script
