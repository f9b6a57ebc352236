/*
 * Keeps object references in one ordered list and finds them by number or by text. Add, Remove and
 * Item turn their index arguments into a zero-based place through indexOf, which hands texts on to
 * indexOfKey and raises an error when nothing matches. Remove and Item catch that error only to
 * put a source name on it before it travels on.
 */
#include "foundation/cCollectionEX.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"

using automation::AutomationError;
using automation::ObjectRef;
using automation::Variant;

namespace {

const QString kSource = QStringLiteral("CCollectionEx");

bool given(const Variant &argument)
{
    return !argument.isMissing();
}

} // namespace

cCollectionEX::~cCollectionEX()
{
    Clear();
}

qsizetype cCollectionEX::indexOfKey(const QString &key) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // A null key marks an item added without one and is passed over; otherwise a search for an
        // empty text would match it, since the comparison treats null and empty as equal.
        const QString &k = m_items.at(i).key;
        if (!k.isNull() && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The zero-based place of the item that index names; raises 5 or 9 when there is none.
qsizetype cCollectionEX::indexOf(const Variant &index) const
{
    const Variant value = automation::defaultValue(index);
    if (value.isString()) {
        const qsizetype i = indexOfKey(value.stringValue());
        if (i < 0)
            automation::raiseError(automation::Errors::InvalidProcedureCall);
        return i;
    }
    const std::int32_t position = automation::CLng(value);
    if (position < 1 || position > m_items.size())
        automation::raiseError(automation::Errors::SubscriptOutOfRange);
    return position - 1;
}

void cCollectionEX::Add(const ObjectRef &newObj, const Variant &KEY, const Variant &Before, const Variant &After)
{
    QString key;
    if (given(KEY) && !KEY.isEmpty()) {
        if (!KEY.isString())
            automation::raiseError(automation::Errors::TypeMismatch);
        key = KEY.stringValue();
        // An empty text counts as a key, so it must be stored as non-null.
        if (key.isNull())
            key = QLatin1String("");
        if (indexOfKey(key) >= 0)
            throw AutomationError(DuplicateKey,
                                  QStringLiteral("This key is already associated with an element of this collection"));
    }
    // After wins when both are given. If it names position 2, indexOf gives 1 and the new item
    // goes in at 2, as the third. Either look-up can throw, so the insertion comes last.
    qsizetype at = m_items.size();
    if (given(After))
        at = indexOf(After) + 1;
    else if (given(Before))
        at = indexOf(Before);
    m_items.insert(at, Entry{newObj, key});
}

void cCollectionEX::Remove(const Variant &index)
{
    try {
        m_items.removeAt(indexOf(index));
    } catch (AutomationError &e) {
        e.setSource(kSource);
        throw;
    }
}

void cCollectionEX::Clear()
{
    while (!m_items.isEmpty())
        m_items.removeLast();
}

ObjectRef cCollectionEX::Item(const Variant &index) const
{
    try {
        return m_items.at(indexOf(index)).item;
    } catch (AutomationError &e) {
        e.setSource(kSource);
        throw;
    }
}

std::unique_ptr<automation::Enumerator> cCollectionEX::NewEnum() const
{
    QList<Variant> items;
    items.reserve(m_items.size());
    for (const Entry &entry : m_items)
        items.append(Variant(entry.item));
    return automation::Enumerator::fromList(std::move(items));
}

std::int32_t cCollectionEX::Count() const
{
    return std::int32_t(m_items.size());
}
