#pragma once

#include "dvUILibrary/PickerValue.h"
#include "dvUILibrary/frmTime.h"

namespace dvUILibrary {

// A time picked in a time picker (frmTime).
class TimeValue : public PickerValue<TimeValue, frmTime>
{
public:
    static constexpr const char *ClassName = "TimeValue";

    TimeValue() : PickerValue(QStringLiteral("Enter Time"), QStringLiteral("Please Enter Time:")) {}
};

} // namespace dvUILibrary
