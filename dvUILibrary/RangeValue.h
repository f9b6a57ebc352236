#pragma once

#include "dvUILibrary/NumberValue.h"
#include "dvUILibrary/frmRange.h"

namespace dvUILibrary {

// A number typed into a text box with arrows, checked against Min and Max (frmRange).
class RangeValue : public NumberValue<RangeValue, frmRange>
{
public:
    static const automation::MemberTable<RangeValue> &memberTable();

    RangeValue();
};

} // namespace dvUILibrary
