/*
 * Holds a list of values fixed at construction and gives them out by position, by name or by
 * enumeration. Names, when given, run parallel to the items: the name at position i belongs to the
 * item at i, so both lists need the same length.
 */
#include "platform/script/ValueCollection.h"

namespace script {

using automation::Variant;

ValueCollection::ValueCollection(QString className, QList<Variant> items, QStringList names)
    : m_className(std::move(className)), m_items(std::move(items)), m_names(std::move(names))
{
}

const automation::MemberTable<ValueCollection> &ValueCollection::memberTable()
{
    static const automation::MemberTable<ValueCollection> table =
        automation::MemberTable<ValueCollection>(QStringLiteral("Collection"))
            .property(QStringLiteral("Item"), &ValueCollection::item)
            .defaultMember(QStringLiteral("Item"))
            .property(QStringLiteral("Count"), &ValueCollection::count)
            .enumerable([](ValueCollection &c) { return automation::Enumerator::fromList(c.m_items); });
    return table;
}

Variant ValueCollection::item(const Variant &index) const
{
    // Text is taken as a name only when there are names; otherwise "2" is converted below and used
    // as position 2.
    if (index.isString() && !m_names.isEmpty()) {
        for (int i = 0; i < m_names.size(); ++i)
            if (m_names[i].compare(index.stringValue(), Qt::CaseInsensitive) == 0) return m_items[i];
        automation::raiseError(automation::Errors::InvalidProcedureCall);
    }
    const std::int32_t i = automation::CLng(index);
    if (i < 0 || i >= m_items.size()) automation::raiseError(automation::Errors::InvalidProcedureCall);
    return m_items[i];
}

} // namespace script
