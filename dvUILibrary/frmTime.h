#pragma once

#include "dvUILibrary/PickerDialog.h"

namespace dvUILibrary {

// Asks for a time of day in a date-time picker.
class frmTime : public PickerDialog
{
    Q_OBJECT
public:
    frmTime() : PickerDialog({{4695, 1785}, {120, 0, 4455, 1215}, 1320}, Part::Time) {}
};

} // namespace dvUILibrary
