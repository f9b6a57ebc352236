#pragma once

namespace ui {

// A text field (a line edit, or an editable combo box's field) keeps its selection while the
// menu bar holds the keyboard (opened with Alt, or with a menu's mnemonic) and has it again
// when the focus comes back from the bar, before the chosen command runs: the toolkit's
// field drops its selection as the focus goes to the bar, and the menu's Copy and Cut
// would act on nothing. Done once by this library as the application starts.
void keepSelectionsAcrossMenuBar();

} // namespace ui
