#pragma once

#include "dvUILibrary/ItemValue.h"
#include "dvUILibrary/frmList.h"

namespace dvUILibrary {

// One item of a list box (frmList).
class ListValue : public ItemValue<ListValue, frmList>
{
public:
    static constexpr const char *ClassName = "ListValue";
};

} // namespace dvUILibrary
