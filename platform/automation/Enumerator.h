#pragma once

#include "platform/automation/Variant.h"

#include <memory>

namespace automation {

// Walks a collection for For Each.
class Enumerator
{
public:
    virtual ~Enumerator();
    // Gives the next element; false when there is none left.
    virtual bool next(Variant &element) = 0;

    // An enumerator over a list of values (the list is shared, not copied).
    static std::unique_ptr<Enumerator> fromList(QList<Variant> elements);
    // For Each over a value: an array walks its elements in storage order, an object its
    // collection (error 451 "Object not a collection" when it is none, 91 for Nothing);
    // anything else raises 451.
    static std::unique_ptr<Enumerator> forEach(const Variant &value);
};

} // namespace automation
