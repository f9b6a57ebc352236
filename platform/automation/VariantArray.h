#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>

#include <cstdint>
#include <initializer_list>
#include <span>

namespace automation {

class Variant;
class VariantArrayData;

// An array of Variants with one or more dimensions, each with lower bound 0. Arrays have
// value semantics: copies share the elements until one of them is written (copy on write).
// Elements are stored with the first index varying fastest, so ReDim Preserve (which may
// change only the last dimension) keeps every element in place.
class VariantArray
{
public:
    // A dynamic array without dimensions yet (Dim a()): every access is out of range.
    VariantArray();
    // An array with the given upper bounds (Dim a(2, 3) -> {2, 3}); a negative upper bound
    // of -1 gives an empty dimension. Raises error 9 for bounds below -1.
    explicit VariantArray(std::span<const std::int32_t> upperBounds);
    VariantArray(std::initializer_list<std::int32_t> upperBounds);
    // A one-dimensional array holding the given values (Array(...)).
    static VariantArray fromList(QList<Variant> values);

    VariantArray(const VariantArray &other);
    VariantArray(VariantArray &&other) noexcept;
    VariantArray &operator=(const VariantArray &other);
    VariantArray &operator=(VariantArray &&other) noexcept;
    ~VariantArray();

    int dimensions() const;
    // LBound / UBound of dimension 1..dimensions(); error 9 for any other dimension.
    std::int32_t lowerBound(int dimension = 1) const;
    std::int32_t upperBound(int dimension = 1) const;
    // Number of elements in all dimensions.
    qsizetype size() const;

    // A fixed array (Dim a(3)) refuses ReDim with error 10.
    bool isFixed() const;
    void setFixed(bool fixed);

    // The element at the given indexes (one per dimension); error 9 when the count of
    // indexes or any index is out of range. The non-const at() detaches a shared array
    // (copies its elements) to write to it: read with value() or through a const reference.
    const Variant &at(std::span<const std::int32_t> indexes) const;
    Variant &at(std::span<const std::int32_t> indexes);
    const Variant &at(std::int32_t index) const;
    Variant &at(std::int32_t index);
    const Variant &value(std::span<const std::int32_t> indexes) const { return at(indexes); }
    const Variant &value(std::int32_t index) const { return at(index); }

    // Elements in storage order (first index fastest), for For Each and bulk access.
    const Variant *begin() const;
    const Variant *end() const;
    const QList<Variant> &elements() const;
    QList<Variant> &elements(); // detaches; keep size() unchanged

    // ReDim [Preserve]: new upper bounds; with preserve only the last dimension may change
    // (error 9 otherwise) and existing elements are kept; without, all elements are Empty.
    void redim(std::span<const std::int32_t> upperBounds, bool preserve);
    // Erase: a fixed array has all its elements reset to Empty; a dynamic one loses its
    // dimensions.
    void erase();

    bool sharesDataWith(const VariantArray &other) const { return d == other.d; }

private:
    void detach();
    qsizetype flatIndex(std::span<const std::int32_t> indexes) const;

    QExplicitlySharedDataPointer<VariantArrayData> d;
};

} // namespace automation
