/*
 * Holds the one macro table and sends both forms of access through a single range check: index 50
 * passes, 51 raises.
 */
#include "tools/library/MacroTable.h"

#include "platform/automation/AutomationError.h"

MacroTableArray MacroTable;

MacroEntry &MacroTableArray::operator()(qint32 index)
{
    if (index < 0 || index > LastSlot)
        automation::raiseError(automation::Errors::SubscriptOutOfRange);
    return m_slots[size_t(index)];
}

const MacroEntry &MacroTableArray::operator()(qint32 index) const
{
    return const_cast<MacroTableArray &>(*this)(index);
}

void MacroTableArray::clear()
{
    m_slots.fill(MacroEntry());
}
