#pragma once

#include "dvUILibrary/ComboDialog.h"

namespace dvUILibrary {

// Asks for an item of a drop-down list or any typed text.
class frmComboEdit : public ComboDialog
{
    Q_OBJECT
public:
    frmComboEdit() : ComboDialog(Kind::Edit) {}
};

} // namespace dvUILibrary
