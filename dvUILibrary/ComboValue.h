#pragma once

#include "dvUILibrary/ItemValue.h"
#include "dvUILibrary/frmCombo.h"

namespace dvUILibrary {

// One item of a drop-down list (frmCombo).
class ComboValue : public ItemValue<ComboValue, frmCombo>
{
public:
    static constexpr const char *ClassName = "ComboValue";
};

} // namespace dvUILibrary
