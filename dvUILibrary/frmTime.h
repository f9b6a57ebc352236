#pragma once

#include "dvUILibrary/PickerDialog.h"

namespace dvUILibrary {

// Asks for a time of day in a date-time picker.
class frmTime : public PickerDialog
{
    Q_OBJECT
public:
    frmTime() : PickerDialog(Part::Time) {}
};

} // namespace dvUILibrary
