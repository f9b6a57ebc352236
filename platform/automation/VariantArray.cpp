/*
 * Implements a copy-on-write array as a handle to a reference-counted block holding the element
 * count per dimension, one flat list of Variants and the fixed flag. Element access turns its
 * indexes into a position in that list through flatIndex(), while sized construction and redim()
 * take their counts and total from countsFor(). The shared pointer does not detach by itself, so a
 * block that may be shared needs detach() before it is changed in place, or the change would show
 * in the other copies.
 */
#include "platform/automation/VariantArray.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Variant.h"

#include <QSharedData>

namespace automation {

class VariantArrayData : public QSharedData
{
public:
    QList<std::int32_t> counts; // elements per dimension
    QList<Variant> items;
    bool fixed = false;
};

namespace {

// Bounds {2, 3} give counts {3, 4} and a total of 12; a bound of -1 makes the total 0, and so does
// an empty list.
QList<std::int32_t> countsFor(std::span<const std::int32_t> upperBounds, qsizetype &total)
{
    QList<std::int32_t> counts;
    total = upperBounds.empty() ? 0 : 1;
    for (std::int32_t ub : upperBounds) {
        if (ub < -1)
            raiseError(Errors::SubscriptOutOfRange);
        counts.append(ub + 1);
        total *= qsizetype(ub) + 1;
        // Tested after each factor, before the caller allocates any elements.
        if (total > (qsizetype(1) << 28))
            raiseError(Errors::OutOfMemory);
    }
    return counts;
}

} // namespace

VariantArray::VariantArray() : d(new VariantArrayData) {}

VariantArray::VariantArray(std::span<const std::int32_t> upperBounds) : d(new VariantArrayData)
{
    qsizetype total = 0;
    d->counts = countsFor(upperBounds, total);
    d->items.resize(total);
}

VariantArray::VariantArray(std::initializer_list<std::int32_t> upperBounds)
    : VariantArray(std::span<const std::int32_t>(upperBounds.begin(), upperBounds.size()))
{
}

VariantArray VariantArray::fromList(QList<Variant> values)
{
    VariantArray a;
    a.d->counts = {std::int32_t(values.size())};
    a.d->items = std::move(values);
    return a;
}

VariantArray::VariantArray(const VariantArray &other) = default;
// Moving leaves the source without a block, so it may only be destroyed or assigned to afterwards.
VariantArray::VariantArray(VariantArray &&other) noexcept = default;
VariantArray &VariantArray::operator=(const VariantArray &other) = default;
VariantArray &VariantArray::operator=(VariantArray &&other) noexcept = default;
VariantArray::~VariantArray() = default;

int VariantArray::dimensions() const
{
    return int(d->counts.size());
}

std::int32_t VariantArray::lowerBound(int dimension) const
{
    if (dimension < 1 || dimension > dimensions())
        raiseError(Errors::SubscriptOutOfRange);
    return 0;
}

std::int32_t VariantArray::upperBound(int dimension) const
{
    if (dimension < 1 || dimension > dimensions())
        raiseError(Errors::SubscriptOutOfRange);
    return d->counts[dimension - 1] - 1;
}

qsizetype VariantArray::size() const
{
    return d->items.size();
}

bool VariantArray::isFixed() const
{
    return d->fixed;
}

void VariantArray::setFixed(bool fixed)
{
    // The flag lives in the shared block; comparing first avoids a needless copy.
    if (d->fixed != fixed) {
        detach();
        d->fixed = fixed;
    }
}

qsizetype VariantArray::flatIndex(std::span<const std::int32_t> indexes) const
{
    if (qsizetype(indexes.size()) != d->counts.size())
        raiseError(Errors::SubscriptOutOfRange);
    qsizetype flat = 0;
    qsizetype stride = 1;
    for (qsizetype i = 0; i < d->counts.size(); ++i) {
        const std::int32_t index = indexes[i];
        if (index < 0 || index >= d->counts[i])
            raiseError(Errors::SubscriptOutOfRange);
        // With counts {3, 4}, indexes (1, 2) give 1 + 2 * 3 = 7.
        flat += index * stride;
        stride *= d->counts[i];
    }
    return flat;
}

const Variant &VariantArray::at(std::span<const std::int32_t> indexes) const
{
    return d->items.at(flatIndex(indexes));
}

Variant &VariantArray::at(std::span<const std::int32_t> indexes)
{
    // The indexes are checked before detaching, so a bad one raises its error without copying the
    // block.
    const qsizetype flat = flatIndex(indexes);
    detach();
    return d->items[flat];
}

const Variant &VariantArray::at(std::int32_t index) const
{
    return at(std::span<const std::int32_t>(&index, 1));
}

Variant &VariantArray::at(std::int32_t index)
{
    return at(std::span<const std::int32_t>(&index, 1));
}

const Variant *VariantArray::begin() const
{
    return d->items.constData();
}

const Variant *VariantArray::end() const
{
    return d->items.constData() + d->items.size();
}

const QList<Variant> &VariantArray::elements() const
{
    return d->items;
}

QList<Variant> &VariantArray::elements()
{
    // The reference points into the block itself: writes through it after the array is copied
    // again would reach that copy too.
    detach();
    return d->items;
}

void VariantArray::redim(std::span<const std::int32_t> upperBounds, bool preserve)
{
    if (d->fixed)
        raiseError(Errors::ArrayFixedOrLocked);
    qsizetype total = 0;
    QList<std::int32_t> counts = countsFor(upperBounds, total);
    // An array without dimensions has nothing to preserve and takes the path for a new block.
    if (preserve && !d->counts.isEmpty()) {
        if (counts.size() != d->counts.size())
            raiseError(Errors::SubscriptOutOfRange);
        for (qsizetype i = 0; i + 1 < counts.size(); ++i)
            if (counts[i] != d->counts[i])
                raiseError(Errors::SubscriptOutOfRange);
        // All checks are done by now, so a refused ReDim leaves the array unchanged. Going from
        // {2, 3} to {2, 5} grows the list from 12 to 18 elements, and (1, 2) stays at 7.
        detach();
        d->counts = counts;
        d->items.resize(total);
        return;
    }
    // A new block instead of detach() spares copying elements that would be dropped; other copies
    // keep the old one.
    VariantArrayData *fresh = new VariantArrayData;
    fresh->counts = counts;
    fresh->items.resize(total);
    d.reset(fresh);
}

void VariantArray::erase()
{
    if (d->fixed) {
        detach();
        for (Variant &v : d->items)
            v = Variant();
    } else {
        d.reset(new VariantArrayData);
    }
}

void VariantArray::detach()
{
    d.detach();
}

} // namespace automation
