#pragma once

#include "dvUILibrary/ItemValue.h"
#include "dvUILibrary/frmComboEdit.h"

namespace dvUILibrary {

// An item of a drop-down list or any typed text (frmComboEdit).
class ComboEditValue : public ItemValue<ComboEditValue, frmComboEdit>
{
public:
    static const automation::MemberTable<ComboEditValue> &memberTable()
    {
        static const automation::MemberTable<ComboEditValue> table = members(QStringLiteral("ComboEditValue"));
        return table;
    }
};

} // namespace dvUILibrary
