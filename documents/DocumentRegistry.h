#pragma once

#include "documents/DocumentWindowArray.h"
#include "documents/cSessionIDCollection.h"

#include <QtGlobal>

class IDocumentWindow;
class ISessionDocument;

// The program's documents: the windows by DocumentID and the one registry.
extern DocumentWindowArray DocumentWindows;
extern cSessionIDCollection DocumentRegistry;
// The DocumentID the last document-opening call got from DocumentRegistry.Add.
extern qint16 LastDocumentID;
// The ASCII chart's DocumentID: 0 before one was opened, -1 after it closed.
extern qint32 AsciiChartDocumentID;

// The session members of a window: raises automation error 438 for a window without them.
ISessionDocument &sessionOf(IDocumentWindow &window);

// Back to the state at start (tests): empty registry and array, the globals 0.
void resetDocumentRegistry();
