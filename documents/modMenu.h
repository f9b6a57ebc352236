#pragma once

#include <QtGlobal>

// The main window's data-format menus for a display conversion mode; answers the mode now
// shown. Mode 11 is the state in which no data format applies (documents that are not
// session windows). A band or tool missing from abMenu raises to the caller.
qint32 UpdateDataFormatMenu(qint32 mode, qint32 currentMode, qint16 groupBytes);

// The main window's connection menus for a connection state (4: no connection applies)
// and the auto-reconnect mark (autoReconnect -1 true, 0 false). A band or tool missing
// from abMenu raises to the caller.
void UpdateConnectionMenu(qint32 cnState, qint16 autoReconnect);
