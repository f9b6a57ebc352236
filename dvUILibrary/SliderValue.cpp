/*
 * Binds the slider's script members to their getters and setters and supplies the starting title
 * and prompt. The limits and step sizes only rest in the object until Execute opens the dialog,
 * which reads them back by these same names.
 */
#include "dvUILibrary/SliderValue.h"

using namespace automation;

namespace dvUILibrary {

const MemberTable<SliderValue> &SliderValue::memberTable()
{
    using S = SliderValue;
    // A name here must match the text frmSlider reads, such as "LargeChange": a renamed entry
    // would make that read fail, and the dialog would skip the step without a message.
    static const MemberTable<S> table = MemberTable<S>(QStringLiteral("SliderValue"))
        .property(QStringLiteral("Caption"), &S::Caption, &S::setCaption).withDispId(0x68030008)
        .property(QStringLiteral("Message"), &S::Message, &S::setMessage).withDispId(0x68030007)
        .property(QStringLiteral("ReturnValue"), &S::ReturnValue, &S::setReturnValue).withDispId(0x68030006)
        .property(QStringLiteral("Default"), &S::Default, &S::setDefault).withDispId(0x68030005)
        .property(QStringLiteral("Min"), &S::Min, &S::setMin).withDispId(0x68030004)
        .property(QStringLiteral("Max"), &S::Max, &S::setMax).withDispId(0x68030003)
        .property(QStringLiteral("TickFrequency"), &S::TickFrequency, &S::setTickFrequency).withDispId(0x68030002)
        .property(QStringLiteral("SmallChange"), &S::SmallChange, &S::setSmallChange).withDispId(0x68030001)
        .property(QStringLiteral("LargeChange"), &S::LargeChange, &S::setLargeChange).withDispId(0x68030000)
        .method(QStringLiteral("Execute"), &S::Execute).withDispId(0x60030009);
    return table;
}

SliderValue::SliderValue() : NumberValue(QStringLiteral("Select Value"), QStringLiteral("Please Select Value:")) {}

} // namespace dvUILibrary
