#pragma once

#include <QtGlobal>

class QComboBox;

// Fills list with the connection methods in the order the user sees them (17 entries, each
// carrying its ConnectionMethod code as item data) and selects entry 0.
void FillConnectionMethodList(QComboBox &list);

// The port a session of a ConnectionMethod code starts with; 0 for a method without a
// port of its own and for codes outside the table.
qint16 DefaultPortForMethod(qint32 method);
