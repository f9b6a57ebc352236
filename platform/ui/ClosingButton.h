#pragma once

#include <initializer_list>

class QAbstractButton;

namespace ui {

// For a dialog whose own buttons close it: Esc and the window's close box press the first of
// buttons that shows and is enabled (a Close or Cancel before an Abort), as the user would.
// False when none can be pressed (the dialog then stays).
bool pressClosingButton(std::initializer_list<QAbstractButton *> buttons);

} // namespace ui
