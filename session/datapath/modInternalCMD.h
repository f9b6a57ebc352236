#pragma once

#include <QString>

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"

// What an internal command works on: the session window and the ports of the send path
// (texts sent again, sleeping, files sent), the link, the display step, the post-processing
// script, the window as a whole, the log, the status switches and reconnecting.
struct InternalCommandPorts {
    SessionCore &core;
    SendPort &sendPort;
    LinkPort &link;
    DisplayPort &display;
    ScriptPort &script;
    WindowPort &window;
    LogPort &log;
    StatusPort &status;
    ReconnectPort &reconnect;
};

// The interpreter of the ":" commands of a session's command line. Whole commands are
// matched without regard to case and exactly (no trimming); prefix commands by their
// lower-cased start, the rest taken as typed. The pause commands ":p:" and ":pause:" set
// *pause (when given) and start the window's tmrPauseCommands with the milliseconds that
// follow them; an interval of 0 or less fires after the shortest period of the window
// timers. Any other text goes out unchanged through txData. Every step runs with errors
// ignored; nothing that comes with a command reaches a shell.
void ExecuteInternalCommand(const InternalCommandPorts &session, const QString &command, bool *pause = nullptr);

// The 38-line command listing, shown in the session's view as text the program produced.
void ShowInternalCommandListing(const InternalCommandPorts &session);
