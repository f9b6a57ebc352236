#pragma once

#include "dvUILibrary/ItemValue.h"
#include "dvUILibrary/frmCombo.h"

namespace dvUILibrary {

// One item of a drop-down list (frmCombo).
class ComboValue : public ItemValue<ComboValue, frmCombo>
{
public:
    static const automation::MemberTable<ComboValue> &memberTable()
    {
        static const automation::MemberTable<ComboValue> table = members(QStringLiteral("ComboValue"));
        return table;
    }
};

} // namespace dvUILibrary
