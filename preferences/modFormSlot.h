#pragma once

#include <QString>

class QWidget;

// What the window-slot dialog saves: the window's position (left, top) and size.
struct WindowSlotOptions {
    bool Position = true;
    bool Size = true;
};

// A window's state as the slots store it: 0 normal, 1 minimized, 2 maximized.
qint16 windowStateCode(const QWidget *window);
void setWindowStateCode(QWidget *window, qint16 state);

// Restores slot index (1 to 5) on targetWindow, or offers to define a slot not assigned.
void ApplyWindowSlot(qint16 index, QWidget *targetWindow);
// Stores targetWindow's state, position and size (twips) in slot index under slotName.
void SaveWindowSlot(qint16 index, const QString &slotName, QWidget *targetWindow,
                    const WindowSlotOptions &slotOptions);
// Shows the names of the assigned slots in the main window's slot menu and toolbar.
void RecallFormSlotNames(QWidget *targetWindow);
