#pragma once

#include "dvUILibrary/ComboDialog.h"

namespace dvUILibrary {

// Asks for one item of a drop-down list.
class frmCombo : public ComboDialog
{
    Q_OBJECT
public:
    frmCombo() : ComboDialog(Kind::List) {}
};

} // namespace dvUILibrary
