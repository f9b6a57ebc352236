#pragma once

class QWidget;

namespace ui {

// Sizes a window by its layout: the smallest size is the layout's minimum, grown in height
// to what word-wrapped texts need at that width (a window does not follow its layout's
// height-for-width by itself), kept so as controls show and hide; the window is sized to its
// size hint, grown the same way. The window stays resizable. Call once the window's controls
// are in their layout.
void fitWindowToLayout(QWidget &window);

// The width of n average characters of widget's font, for texts that wrap: a floor for
// their width so a wrapped text does not stand one word to a line.
int textColumns(const QWidget &widget, int n);

} // namespace ui
