/*
 * Holds the program-wide document state and gets a window's session interface, or raises an error.
 */
#include "documents/DocumentRegistry.h"

#include "documents/ISessionDocument.h"
#include "platform/automation/AutomationError.h"

DocumentWindowArray DocumentWindows;
cSessionIDCollection DocumentRegistry;
qint16 LastDocumentID = 0;
qint32 AsciiChartDocumentID = 0;

ISessionDocument &sessionOf(IDocumentWindow &window)
{
    ISessionDocument *s = window.asSession();
    // A null must not reach the dereference below, so raiseError has to throw.
    if (!s)
        automation::raiseError(automation::Errors::NotSupported);
    return *s;
}

void resetDocumentRegistry()
{
    DocumentRegistry.reset();
    DocumentWindows.reset();
    LastDocumentID = 0;
    AsciiChartDocumentID = 0;
}
