/*
 * Fills in the items before choosing the default, because a list can only select an item it
 * already holds.
 */
#include "dvUILibrary/ItemDialog.h"

#include "platform/automation/Conversions.h"

using namespace automation;

namespace dvUILibrary {

void ItemDialog::initializeControl()
{
    step([&] {
        // Splitting an empty string would give one empty item.
        const QString list = CStr(read(u"List"));
        addItems(list.isEmpty() ? QStringList() : list.split(u','));
    });
    step([&] { setText(CStr(read(u"Default"))); });
}

void ItemDialog::acceptValue()
{
    step([&] { assignReturnValue(Variant(text())); });
    accept();
}

} // namespace dvUILibrary
