#pragma once

#include "dvUILibrary/ComboDialog.h"

namespace dvUILibrary {

// Asks for an item of a drop-down list or any typed text.
class frmComboEdit : public ComboDialog
{
    Q_OBJECT
public:
    frmComboEdit() : ComboDialog({{4680, 1800}, {120, 0, 4455, 1215}, 1320}, Kind::Edit) {}
};

} // namespace dvUILibrary
