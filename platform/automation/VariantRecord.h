#pragma once

#include <QExplicitlySharedDataPointer>
#include <QString>
#include <QStringList>

namespace automation {

class Variant;
class VariantRecordData;

// A user-defined type passed to a library (for example an array of typCustomDataType
// records): a type name and named fields in a fixed order. Value semantics, copy on write.
class VariantRecord
{
public:
    VariantRecord();
    VariantRecord(const QString &typeName, const QStringList &fieldNames);
    VariantRecord(const VariantRecord &other);
    VariantRecord(VariantRecord &&other) noexcept;
    VariantRecord &operator=(const VariantRecord &other);
    VariantRecord &operator=(VariantRecord &&other) noexcept;
    ~VariantRecord();

    QString typeName() const;
    QStringList fieldNames() const;
    int fieldCount() const;
    // Field by position or by name (without regard to case); error 438 for an unknown name,
    // 9 for a position out of range.
    const Variant &field(int index) const;
    const Variant &field(QStringView name) const;
    void setField(int index, const Variant &value);
    void setField(QStringView name, const Variant &value);

private:
    int indexOf(QStringView name) const;
    void detach();

    QExplicitlySharedDataPointer<VariantRecordData> d;
};

} // namespace automation
