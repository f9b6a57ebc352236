#pragma once

#include "dvUILibrary/NumberValue.h"
#include "dvUILibrary/frmSlider.h"

namespace dvUILibrary {

// A whole number picked on a slider (frmSlider). SmallChange and LargeChange follow the
// rule of Default, Min and Max; TickFrequency is held as a 16-bit integer (a half rounds to
// even; 13 for a value that is no number, 6 outside the range, the old value kept).
class SliderValue : public NumberValue<SliderValue, frmSlider>
{
public:
    static const automation::MemberTable<SliderValue> &memberTable();

    SliderValue();

    double TickFrequency() const { return m_tickFrequency; }
    void setTickFrequency(std::int16_t value) { m_tickFrequency = value; }
    double SmallChange() const { return automation::leadingNumber(m_smallChange); }
    void setSmallChange(const automation::Variant &value) { m_smallChange = value; }
    double LargeChange() const { return automation::leadingNumber(m_largeChange); }
    void setLargeChange(const automation::Variant &value) { m_largeChange = value; }

private:
    std::int16_t m_tickFrequency = 10;
    automation::Variant m_smallChange{std::int16_t(1)};
    automation::Variant m_largeChange{std::int16_t(5)};
};

} // namespace dvUILibrary
