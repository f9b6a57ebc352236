#pragma once

#include "dvUILibrary/PickerDialog.h"

namespace dvUILibrary {

// Asks for a date in a date-time picker.
class frmDate : public PickerDialog
{
    Q_OBJECT
public:
    frmDate() : PickerDialog({{4680, 1860}, {120, 0, 4455, 1215}, 1320}, Part::Date) {}
};

} // namespace dvUILibrary
