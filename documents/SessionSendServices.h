#pragma once

#include <QString>

// The main window's raw send to every open document: SendRawData with the text on each
// window of the registry, in registry order, told not to broadcast again. An empty text or
// no open document shows "No Terminal Sessions Available !!" in the status bar and gives
// False; a document that refuses or fails makes the result False and the loop goes on.
// Never raises.
bool AllSessionSendRawData(const QString &strDATA);
