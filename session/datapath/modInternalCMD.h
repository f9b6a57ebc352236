#pragma once

#include <QString>

class frmSession;

// The interpreter of the ":" commands of a session's command line. Whole commands are
// matched without regard to case and exactly (no trimming); prefix commands by their
// lower-cased start, the rest taken as typed. The pause commands ":p:" and ":pause:" set
// *pause (when given) and start the window's tmrPauseCommands with the milliseconds that
// follow them; an interval of 0 or less fires after the shortest period of the window
// timers. Any other text goes out unchanged through txData. Every step runs with errors
// ignored; nothing that comes with a command reaches a shell.
void ExecuteInternalCommand(frmSession &session, const QString &command, bool *pause = nullptr);

// The 38-line command listing, shown in the session's view as text the program produced.
void ShowInternalCommandListing(frmSession &session);
