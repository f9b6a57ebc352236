#pragma once

#include "dvUILibrary/ValueClass.h"
#include "dvUILibrary/frmSlider.h"

namespace dvUILibrary {

// A whole number picked on a slider (frmSlider). Default, Min, Max, SmallChange and
// LargeChange keep whatever was assigned and read back as doubles by the leading-number
// rule of their text form (Null reads as error 94); TickFrequency is held as a 16-bit
// integer (a half rounds to even; 13 for a value that is no number, 6 outside the range,
// the old value kept); ReturnValue keeps and returns what was assigned.
class SliderValue : public ValueClass<SliderValue, frmSlider>
{
public:
    static const automation::MemberTable<SliderValue> &memberTable();

    SliderValue();

    automation::Variant ReturnValue() const { return m_returnValue; }
    void setReturnValue(const automation::Variant &value) { m_returnValue = value; }
    double Default() const;
    void setDefault(const automation::Variant &value) { m_default = value; }
    double Min() const;
    void setMin(const automation::Variant &value) { m_min = value; }
    double Max() const;
    void setMax(const automation::Variant &value) { m_max = value; }
    double TickFrequency() const { return m_tickFrequency; }
    void setTickFrequency(std::int16_t value) { m_tickFrequency = value; }
    double SmallChange() const;
    void setSmallChange(const automation::Variant &value) { m_smallChange = value; }
    double LargeChange() const;
    void setLargeChange(const automation::Variant &value) { m_largeChange = value; }

private:
    automation::Variant m_returnValue{std::int16_t(0)};
    automation::Variant m_default{std::int16_t(0)};
    automation::Variant m_min{std::int16_t(0)};
    automation::Variant m_max{std::int16_t(100)};
    std::int16_t m_tickFrequency = 10;
    automation::Variant m_smallChange{std::int16_t(1)};
    automation::Variant m_largeChange{std::int16_t(5)};
};

} // namespace dvUILibrary
