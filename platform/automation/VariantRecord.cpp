/*
 * Implements a copy-on-write record whose shared block holds a type name, the field names and a
 * parallel list of values. Access by name goes through indexOf() to a position, and both
 * setField() overloads end in the one by position, which detaches before it writes.
 */
#include "platform/automation/VariantRecord.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Variant.h"

#include <QSharedData>

namespace automation {

class VariantRecordData : public QSharedData
{
public:
    QString typeName;
    QStringList fieldNames;
    QList<Variant> values;
};

VariantRecord::VariantRecord() : d(new VariantRecordData) {}

VariantRecord::VariantRecord(const QString &typeName, const QStringList &fieldNames)
    : d(new VariantRecordData)
{
    d->typeName = typeName;
    d->fieldNames = fieldNames;
    // Each name gets an Empty value at the same position; lookups by name rely on the two lists
    // having equal length.
    d->values.resize(fieldNames.size());
}

VariantRecord::VariantRecord(const VariantRecord &other) = default;
VariantRecord::VariantRecord(VariantRecord &&other) noexcept = default;
VariantRecord &VariantRecord::operator=(const VariantRecord &other) = default;
VariantRecord &VariantRecord::operator=(VariantRecord &&other) noexcept = default;
VariantRecord::~VariantRecord() = default;

QString VariantRecord::typeName() const
{
    return d->typeName;
}

QStringList VariantRecord::fieldNames() const
{
    return d->fieldNames;
}

int VariantRecord::fieldCount() const
{
    return int(d->values.size());
}

int VariantRecord::indexOf(QStringView name) const
{
    // The first match wins if names differ only in case.
    for (int i = 0; i < d->fieldNames.size(); ++i)
        if (name.compare(d->fieldNames[i], Qt::CaseInsensitive) == 0)
            return i;
    raiseError(Errors::NotSupported);
}

const Variant &VariantRecord::field(int index) const
{
    if (index < 0 || index >= d->values.size())
        raiseError(Errors::SubscriptOutOfRange);
    return d->values[index];
}

const Variant &VariantRecord::field(QStringView name) const
{
    // No range check is needed, since indexOf() either finds a position or raises an error.
    return d->values[indexOf(name)];
}

void VariantRecord::setField(int index, const Variant &value)
{
    if (index < 0 || index >= d->values.size())
        raiseError(Errors::SubscriptOutOfRange);
    // Detaching after the range check keeps a failed write from copying the block.
    detach();
    d->values[index] = value;
}

void VariantRecord::setField(QStringView name, const Variant &value)
{
    setField(indexOf(name), value);
}

void VariantRecord::detach()
{
    d.detach();
}

} // namespace automation
