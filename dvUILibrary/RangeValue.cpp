/*
 * Lists the members a script can reach on the value object by name or id; the getters, setters and
 * Execute it points to are inherited through NumberValue.
 */
#include "dvUILibrary/RangeValue.h"

using namespace automation;

namespace dvUILibrary {

const MemberTable<RangeValue> &RangeValue::memberTable()
{
    using R = RangeValue;
    // Built on the first call and shared by every object after that. The property ids run down
    // from 5 to 0 in listing order, so a new member needs an id not already taken.
    static const MemberTable<R> table = MemberTable<R>(QStringLiteral("RangeValue"))
        .property(QStringLiteral("Caption"), &R::Caption, &R::setCaption).withDispId(0x68030005)
        .property(QStringLiteral("Message"), &R::Message, &R::setMessage).withDispId(0x68030004)
        .property(QStringLiteral("ReturnValue"), &R::ReturnValue, &R::setReturnValue).withDispId(0x68030003)
        .property(QStringLiteral("Default"), &R::Default, &R::setDefault).withDispId(0x68030002)
        .property(QStringLiteral("Min"), &R::Min, &R::setMin).withDispId(0x68030001)
        .property(QStringLiteral("Max"), &R::Max, &R::setMax).withDispId(0x68030000)
        .method(QStringLiteral("Execute"), &R::Execute).withDispId(0x60030006);
    return table;
}

RangeValue::RangeValue() : NumberValue(QStringLiteral("Enter Value"), QStringLiteral("Please Enter Value:")) {}

} // namespace dvUILibrary
