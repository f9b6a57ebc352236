#pragma once

#include "platform/automation/Variant.h"

#include <QList>
#include <QSet>
#include <QString>

class SessionCore;

// How the entry points of a session's post-processing script (Host_Timer, Host_Receive,
// Host_Send, ..., the user function) stand after errors, so that a handler that fails on
// every tick or every received block never stacks error boxes:
// - while the script's error box waits for the user, no entry point of that script runs:
//   a tick of its timer, a received block, a sent line pass it by (nothing is kept for
//   later; the data goes on as a failed call would leave it);
// - an entry point that failed and showed the box, and fails again on its next run, is
//   turned off for the session without another box (the status bar, the debug log and the
//   open script debug window say so); a run that succeeds in between makes the next
//   failure show the box again;
// - what is off runs again once the script is loaded again (the session's settings
//   applied) or a connection is made again.
// Other sessions' scripts and timers go on meanwhile: the hold is this script's alone.
struct ScriptEntryPointHealth {
    bool errorBoxOpen = false;
    // The entry point running now, as its caller names it; empty while none runs (the
    // script's load, a statement evaluated in it).
    QString running;
    // In lower case: entry points whose last run failed, and those turned off.
    QSet<QString> failedLastRun;
    QSet<QString> off;

    // Every entry point runs again, and a failure shows the box again.
    void takeUpAgain()
    {
        failedLastRun.clear();
        off.clear();
    }
};

// Runs an entry point of the window's loaded post-processing script by name (the caller
// checks that the script defines it). Nothing runs, and ok is false, without a loaded
// script, while the script's error box is open, or while that entry point is off. A
// failure raises the engine's error, whose handler reads ScriptEntryPointHealth::running.
automation::Variant runEntryPoint(SessionCore &core, const QString &procedure,
                                  const QList<automation::Variant> &args = {}, bool *ok = nullptr);
