#pragma once

#include "dvUILibrary/ValueClass.h"

#include "platform/automation/Conversions.h"

namespace dvUILibrary {

// One item of a list (ListValue, ComboValue, ComboEditValue). List holds the items
// separated by ","; Default and ReturnValue are held as text (assigning converts to text,
// Null gives error 94) and both start as the text of the current date and time, the clock
// read first for Default, then for ReturnValue.
template<typename T, typename Dialog>
class ItemValue : public ValueClass<T, Dialog>
{
public:
    static const automation::MemberTable<T> &memberTable()
    {
        static const automation::MemberTable<T> table = members(QLatin1String(T::ClassName));
        return table;
    }

    QString List() const { return m_list; }
    void setList(const QString &list) { m_list = list; }
    QString ReturnValue() const { return m_returnValue; }
    void setReturnValue(const automation::Variant &value) { m_returnValue = automation::CStr(value); }
    QString Default() const { return m_default; }
    void setDefault(const automation::Variant &value) { m_default = automation::CStr(value); }

protected:
    ItemValue() : ValueClass<T, Dialog>(QStringLiteral("Select Item"), QStringLiteral("Please Select Item:")) {}

    static automation::MemberTable<T> members(const QString &className)
    {
        return automation::MemberTable<T>(className)
            .property(QStringLiteral("Caption"), &T::Caption, &T::setCaption).withDispId(0x68030004)
            .property(QStringLiteral("Message"), &T::Message, &T::setMessage).withDispId(0x68030003)
            .property(QStringLiteral("List"), &T::List, &T::setList).withDispId(0x68030002)
            .property(QStringLiteral("ReturnValue"), &T::ReturnValue, &T::setReturnValue).withDispId(0x68030001)
            .property(QStringLiteral("Default"), &T::Default, &T::setDefault).withDispId(0x68030000)
            .method(QStringLiteral("Execute"), &T::Execute).withDispId(0x60030005);
    }

private:
    QString m_list;
    QString m_default = automation::CStr(currentDate());
    QString m_returnValue = automation::CStr(currentDate());
};

} // namespace dvUILibrary
