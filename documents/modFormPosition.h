#pragma once

class QWidget;

// Windows that remember where they were: a section of the program's registry settings per
// window, named after the window's object name ("frmMain"), holding the values caption,
// tag (the window's "tag" property), name, windowstate ("2" maximized, "0" otherwise) and,
// when the window was not maximized, width, top, left and height of its frame in twips
// (15 per pixel). Both act only while the preference FormMemory is 1; each value is on its
// own (one that cannot be written, read or converted is passed over) and nothing is
// reported. Where the window system does not let a window place itself, size and state
// still apply.
void SaveFormPosition(QWidget &window);
// Applies the stored values: caption and tag unless missing or empty; then, for windowstate
// 2, the stored bounds as the normal bounds and the window maximized; otherwise the window
// in its normal state with the stored bounds. A missing bound keeps the current one.
void RestoreFormPosition(QWidget &window);
