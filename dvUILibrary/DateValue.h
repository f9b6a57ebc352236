#pragma once

#include "dvUILibrary/PickerValue.h"
#include "dvUILibrary/frmDate.h"

namespace dvUILibrary {

// A date picked in a date picker (frmDate).
class DateValue : public PickerValue<DateValue, frmDate>
{
public:
    static constexpr const char *ClassName = "DateValue";

    DateValue() : PickerValue(QStringLiteral("Enter Date"), QStringLiteral("Please Enter Date:")) {}
};

} // namespace dvUILibrary
