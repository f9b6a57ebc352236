#pragma once

#include "tests/documents/FakeDocuments.h"
#include "tests/session/support/RecordingPorts.h"

#include "model/clsSession.h"
#include "session/core/SessionCore.h"

#include <QMainWindow>
#include <QStringList>

// What a part of a session window stands on in a test of that part alone: a session core on
// a bare main window and a recording document (with a bound session), and recording ports
// for every port the part takes. No session window and no main window of the program.
struct PartCore {
    QStringList documentCalls;
    QMainWindow window;
    FakeSessionDocument document{documentCalls};
    SessionCore core{window, document};
    RecordingPorts ports;

    clsSession &session() { return *document.objSession; }
};
