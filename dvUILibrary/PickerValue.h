#pragma once

#include "dvUILibrary/ValueClass.h"

namespace dvUILibrary {

// A date or a time picked in a date-time picker (DateValue, TimeValue). Default and
// ReturnValue keep and return exactly what was assigned; both start at the current date
// and time, the clock read first for Default, then for ReturnValue.
template<typename T, typename Dialog>
class PickerValue : public ValueClass<T, Dialog>
{
public:
    static const automation::MemberTable<T> &memberTable()
    {
        static const automation::MemberTable<T> table = members(QLatin1String(T::ClassName));
        return table;
    }

    automation::Variant ReturnValue() const { return m_returnValue; }
    void setReturnValue(const automation::Variant &value) { m_returnValue = value; }
    automation::Variant Default() const { return m_default; }
    void setDefault(const automation::Variant &value) { m_default = value; }

protected:
    using ValueClass<T, Dialog>::ValueClass;

    static automation::MemberTable<T> members(const QString &className)
    {
        return automation::MemberTable<T>(className)
            .property(QStringLiteral("Caption"), &T::Caption, &T::setCaption).withDispId(0x68030003)
            .property(QStringLiteral("Message"), &T::Message, &T::setMessage).withDispId(0x68030002)
            .property(QStringLiteral("ReturnValue"), &T::ReturnValue, &T::setReturnValue).withDispId(0x68030001)
            .property(QStringLiteral("Default"), &T::Default, &T::setDefault).withDispId(0x68030000)
            .method(QStringLiteral("Execute"), &T::Execute).withDispId(0x60030004);
    }

private:
    automation::Variant m_default = currentDate();
    automation::Variant m_returnValue = currentDate();
};

} // namespace dvUILibrary
