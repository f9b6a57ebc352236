#pragma once

#include "dvUILibrary/ValueClass.h"

#include "platform/automation/Conversions.h"

namespace dvUILibrary {

// A number (RangeValue, SliderValue). Default, Min and Max keep whatever was assigned and
// read back as doubles by the leading-number rule of their text form (Null reads as error
// 94); ReturnValue keeps and returns what was assigned. All start as 16-bit integers.
template<typename T, typename Dialog>
class NumberValue : public ValueClass<T, Dialog>
{
public:
    automation::Variant ReturnValue() const { return m_returnValue; }
    void setReturnValue(const automation::Variant &value) { m_returnValue = value; }
    double Default() const { return automation::leadingNumber(m_default); }
    void setDefault(const automation::Variant &value) { m_default = value; }
    double Min() const { return automation::leadingNumber(m_min); }
    void setMin(const automation::Variant &value) { m_min = value; }
    double Max() const { return automation::leadingNumber(m_max); }
    void setMax(const automation::Variant &value) { m_max = value; }

protected:
    using ValueClass<T, Dialog>::ValueClass;

private:
    automation::Variant m_returnValue{std::int16_t(0)};
    automation::Variant m_default{std::int16_t(0)};
    automation::Variant m_min{std::int16_t(0)};
    automation::Variant m_max{std::int16_t(100)};
};

} // namespace dvUILibrary
