/*
 * Picks what For Each walks. Arrays become a ListEnumerator over their elements, while objects
 * supply their own enumerator through newEnum().
 */
#include "platform/automation/Enumerator.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/DispatchObject.h"

namespace automation {

namespace {

class ListEnumerator : public Enumerator
{
public:
    explicit ListEnumerator(QList<Variant> elements) : m_elements(std::move(elements)) {}
    bool next(Variant &element) override
    {
        // An empty list ends at once, and calls after the end keep returning false with element
        // untouched.
        if (m_index >= m_elements.size())
            return false;
        element = m_elements.at(m_index++);
        return true;
    }

private:
    QList<Variant> m_elements;
    qsizetype m_index = 0;
};

} // namespace

Enumerator::~Enumerator() = default;

std::unique_ptr<Enumerator> Enumerator::fromList(QList<Variant> elements)
{
    return std::make_unique<ListEnumerator>(std::move(elements));
}

std::unique_ptr<Enumerator> Enumerator::forEach(const Variant &value)
{
    if (value.isArray())
        return fromList(value.arrayValue().elements());
    if (value.isObject()) {
        if (!value.objectRef())
            raiseError(Errors::ObjectVariableNotSet);
        try {
            return value.objectRef()->newEnum();
        } catch (const AutomationError &e) {
            // Only the number is compared, so a 438 raised within an object's own newEnum() also
            // becomes 451, just like the default's; other errors pass through unchanged.
            if (e.number() == Errors::NotSupported)
                raiseError(Errors::NotACollection);
            throw;
        }
    }
    raiseError(Errors::NotACollection);
}

} // namespace automation
