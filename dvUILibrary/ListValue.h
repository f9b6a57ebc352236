#pragma once

#include "dvUILibrary/ItemValue.h"
#include "dvUILibrary/frmList.h"

namespace dvUILibrary {

// One item of a list box (frmList).
class ListValue : public ItemValue<ListValue, frmList>
{
public:
    static const automation::MemberTable<ListValue> &memberTable()
    {
        static const automation::MemberTable<ListValue> table = members(QStringLiteral("ListValue"));
        return table;
    }
};

} // namespace dvUILibrary
