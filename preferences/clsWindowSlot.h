#pragma once

#include <QString>

// One window-layout slot: the main window's state and bounds under a name. An empty name
// means the slot is not assigned; -1 in a bound means that bound was not saved.
class clsWindowSlot
{
public:
    QString Name;
    qint16 WindowState = 0; // 0 normal, 2 maximized (minimized is never saved)
    qint32 Left = 0;        // twips
    qint32 Top = 0;
    qint32 Height = 0;
    qint32 Width = 0;
};
