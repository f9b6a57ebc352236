#pragma once

#include "dvUILibrary/PickerValue.h"
#include "dvUILibrary/frmDate.h"

namespace dvUILibrary {

// A date picked in a date picker (frmDate).
class DateValue : public PickerValue<DateValue, frmDate>
{
public:
    static const automation::MemberTable<DateValue> &memberTable()
    {
        static const automation::MemberTable<DateValue> table = members(QStringLiteral("DateValue"));
        return table;
    }

    DateValue() : PickerValue(QStringLiteral("Enter Date"), QStringLiteral("Please Enter Date:")) {}
};

} // namespace dvUILibrary
