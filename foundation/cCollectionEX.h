#pragma once

#include "platform/automation/Enumerator.h"
#include "platform/automation/DispatchObject.h"
#include "platform/automation/Variant.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// An ordered collection of object references with optional unique text keys (compared
// without regard to letter case). Positions count from 1 in insertion order. An index is a
// position (a number) or a key (a text). Look-ups that fail raise AutomationError: 9 for a
// position outside 1 to Count, 5 for a key that no item has, 457 for a key taken already;
// Item and Remove name "CCollectionEx" as the source. The members are virtual so that a
// class offering the same interface can forward to a private instance.
class cCollectionEX
{
public:
    cCollectionEX() = default;
    virtual ~cCollectionEX();
    cCollectionEX(const cCollectionEX &) = delete;
    cCollectionEX &operator=(const cCollectionEX &) = delete;

    // Adds newObj directly after the item After names when After is given, else directly
    // before the item Before names, else at the end; KEY, when given, becomes its key.
    // Leave an argument out with Variant::missing(). On failure nothing changes.
    virtual void Add(const automation::ObjectRef &newObj,
                     const automation::Variant &KEY = automation::Variant::missing(),
                     const automation::Variant &Before = automation::Variant::missing(),
                     const automation::Variant &After = automation::Variant::missing());
    virtual void Remove(const automation::Variant &index);
    // Removes every item, the last first.
    virtual void Clear();
    virtual automation::ObjectRef Item(const automation::Variant &index) const;
    // Walks the items in order (as they were when it was made).
    virtual std::unique_ptr<automation::Enumerator> NewEnum() const;
    virtual std::int32_t Count() const;

    static constexpr int DuplicateKey = 457;

private:
    struct Entry
    {
        automation::ObjectRef item;
        QString key; // null: added without a key
    };

    qsizetype indexOf(const automation::Variant &index) const;
    qsizetype indexOfKey(const QString &key) const;

    QList<Entry> m_items;
};
