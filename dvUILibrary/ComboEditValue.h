#pragma once

#include "dvUILibrary/ItemValue.h"
#include "dvUILibrary/frmComboEdit.h"

namespace dvUILibrary {

// An item of a drop-down list or any typed text (frmComboEdit).
class ComboEditValue : public ItemValue<ComboEditValue, frmComboEdit>
{
public:
    static constexpr const char *ClassName = "ComboEditValue";
};

} // namespace dvUILibrary
