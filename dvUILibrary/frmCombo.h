#pragma once

#include "dvUILibrary/ComboDialog.h"

namespace dvUILibrary {

// Asks for one item of a drop-down list.
class frmCombo : public ComboDialog
{
    Q_OBJECT
public:
    frmCombo() : ComboDialog({{4665, 1785}, {120, 0, 4455, 1215}, 1320}, Kind::List) {}
};

} // namespace dvUILibrary
