#pragma once

#include <QString>

class frmSession;

// The interpreter of the ":" commands of a session's command line. The pause commands
// ":p:" and ":pause:" set *pause (when given) and start the window's tmrPauseCommands with
// the milliseconds that follow them; an interval of 0 or less fires after the shortest
// period of the window timers. Any other text goes out unchanged through txData.
void ExecuteInternalCommand(frmSession &session, const QString &command, bool *pause = nullptr);
