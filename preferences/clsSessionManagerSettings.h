#pragma once

#include <QtGlobal>

// The session manager's view settings.
class clsSessionManagerSettings
{
public:
    qint16 SessionLayout = 0; // 1 tree view, 0 list view
    bool HideTERM = false;
    bool HideFTP = false;
    bool HideWEB = false;
    bool HideIP = false;
};
