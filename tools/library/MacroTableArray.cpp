/*
 * Defines the shared macro table; reading and writing access meet in one bounds check, where 50
 * passes and 51 raises.
 */
#include "tools/library/MacroTableArray.h"

#include "platform/automation/AutomationError.h"

MacroTableArray MacroTable;

MacroEntry &MacroTableArray::operator[](int index)
{
    if (index < 0 || index > kSlots)
        automation::raiseError(automation::Errors::SubscriptOutOfRange);
    return m_slots[std::size_t(index)];
}

const MacroEntry &MacroTableArray::operator[](int index) const
{
    return const_cast<MacroTableArray &>(*this)[index];
}
