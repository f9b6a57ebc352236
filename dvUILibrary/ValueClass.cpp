#include "dvUILibrary/ValueClass.h"

#include "platform/automation/Conversions.h"
#include "platform/script/UserWait.h"
#include "platform/ui/ModalWait.h"

#include <QDateTime>

using namespace automation;

namespace dvUILibrary {

bool executeDialog(bool &open, const std::function<std::unique_ptr<ValueDialog>()> &make, DispatchObject &object)
{
    if (open)
        return false;
    open = true;
    const ObjectRef self(&object); // the object outlives its dialog whatever the script does
    try {
        std::unique_ptr<ValueDialog> dialog = make();
        dialog->Initialize(self);
        script::UserWait wait;
        ui::execModal(*dialog);
    } catch (const std::exception &) {
        // A dialog that cannot be built or shown leaves ReturnValue as it was.
    }
    open = false;
    try {
        return !CStr(object.get(u"ReturnValue")).isEmpty();
    } catch (const AutomationError &) {
        return false;
    }
}

Variant currentDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return Variant::fromDate(dateFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
}

} // namespace dvUILibrary
