#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class clsSession;

// Whether docId (CurrentDocID when left out) names an open document that document commands
// may act on: above 0 and of a tType other than 1 and 2. An id above 0 whose element is
// empty raises the automation error of DocumentWindows.window() to the caller.
bool IsValidDocument(std::optional<qint32> docId = std::nullopt);

// The main window's one-line status message, on tool "msgbar" of band "StatusBar" of
// abMenu; "erroricon" shows while the message is an error, and an error beeps. A missing
// bar, band or tool only leaves the status bar as it was.
void SetStatusMessage(const QString &text, bool isError);
// The status message shown now; empty without the bar.
QString statusMessage();

// The one-line connection summary of a session's settings shown in the status bar.
QString BuildSessionCaption(const clsSession &session);
