#pragma once

#include "dvUILibrary/ValueClass.h"
#include "dvUILibrary/frmRange.h"

namespace dvUILibrary {

// A number typed into a text box with arrows, checked against Min and Max (frmRange).
// Default, Min and Max keep whatever was assigned and read back as doubles by the
// leading-number rule of their text form (Null reads as error 94); ReturnValue keeps and
// returns what was assigned.
class RangeValue : public ValueClass<RangeValue, frmRange>
{
public:
    static const automation::MemberTable<RangeValue> &memberTable();

    RangeValue();

    automation::Variant ReturnValue() const { return m_returnValue; }
    void setReturnValue(const automation::Variant &value) { m_returnValue = value; }
    double Default() const;
    void setDefault(const automation::Variant &value) { m_default = value; }
    double Min() const;
    void setMin(const automation::Variant &value) { m_min = value; }
    double Max() const;
    void setMax(const automation::Variant &value) { m_max = value; }

private:
    automation::Variant m_returnValue{std::int16_t(0)};
    automation::Variant m_default{std::int16_t(0)};
    automation::Variant m_min{std::int16_t(0)};
    automation::Variant m_max{std::int16_t(100)};
};

} // namespace dvUILibrary
