#pragma once

#include <QString>
#include <QtGlobal>

// The key of a display conversion mode's entry in the data-format menus: "ascii" for 0 to
// "custom" for 9; empty for any other mode.
QString DataConversionModeKey(qint32 mode);

// Whether the grouping of bytes applies to a display conversion mode (0 to 9).
bool DataConversionModeGroups(qint32 mode);

// The main window's data-format menus for a display conversion mode; answers the mode now
// shown: the mode for 0 to 9, currentMode for 10, 11 for 11 (no data format applies: the
// documents that are not session windows), 0 for any other value. The Session menu is
// enabled except in state 11, the mode's entry carries the only check mark and lends its
// pictures to "dataformat", and the group combo shows groupBytes (2 "Word", 4 "Dword",
// anything else "Byte"). A band or tool missing from abMenu raises to the caller at that
// point and the rest is not done.
qint32 UpdateDataFormatMenu(qint32 mode, qint32 currentMode, qint16 groupBytes);

// The main window's connection menus for a connection state and the auto-reconnect mark
// (autoReconnect -1 true, 0 false). States 0 (not connected) and 1 (connected) show
// "connection" with the picture of the state's entry, which alone carries a check mark;
// 4 (no connection applies) hides "connection"; any other state only clears the marks.
// A band or tool missing from abMenu raises to the caller at that point.
void UpdateConnectionMenu(qint32 cnState, qint16 autoReconnect);
