#pragma once

#include "dvUILibrary/PickerDialog.h"

namespace dvUILibrary {

// Asks for a date in a date-time picker.
class frmDate : public PickerDialog
{
    Q_OBJECT
public:
    frmDate() : PickerDialog(Part::Date) {}
};

} // namespace dvUILibrary
