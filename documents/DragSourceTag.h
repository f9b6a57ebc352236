#pragma once

#include <QString>

// The tag of the window whose grid or view started the drag in progress ("frmCommandLibrary",
// "frmVariableManager", ...); empty at start. Drag starts set it, every drop handler clears
// it after handling the drop.
extern QString DragSourceTag;
