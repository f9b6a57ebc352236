#include "dvUILibrary/RangeValue.h"

#include "platform/automation/Conversions.h"

using namespace automation;

namespace dvUILibrary {

const MemberTable<RangeValue> &RangeValue::memberTable()
{
    static const MemberTable<RangeValue> table = MemberTable<RangeValue>(QStringLiteral("RangeValue"))
        .property(QStringLiteral("Caption"), &RangeValue::Caption, &RangeValue::setCaption).withDispId(0x68030005)
        .property(QStringLiteral("Message"), &RangeValue::Message, &RangeValue::setMessage).withDispId(0x68030004)
        .property(QStringLiteral("ReturnValue"), &RangeValue::ReturnValue, &RangeValue::setReturnValue)
        .withDispId(0x68030003)
        .property(QStringLiteral("Default"), &RangeValue::Default, &RangeValue::setDefault).withDispId(0x68030002)
        .property(QStringLiteral("Min"), &RangeValue::Min, &RangeValue::setMin).withDispId(0x68030001)
        .property(QStringLiteral("Max"), &RangeValue::Max, &RangeValue::setMax).withDispId(0x68030000)
        .method(QStringLiteral("Execute"), &RangeValue::Execute).withDispId(0x60030006);
    return table;
}

RangeValue::RangeValue() : ValueClass(QStringLiteral("Enter Value"), QStringLiteral("Please Enter Value:")) {}

double RangeValue::Default() const
{
    return leadingNumber(m_default);
}

double RangeValue::Min() const
{
    return leadingNumber(m_min);
}

double RangeValue::Max() const
{
    return leadingNumber(m_max);
}

} // namespace dvUILibrary
