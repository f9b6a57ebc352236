/*
 * Runs one named procedure of a session's script and updates its error record, allowing for the
 * window being destroyed during the run.
 */
#include "session/core/ScriptEntryPoints.h"

#include "platform/script/ScriptControl.h"
#include "session/core/SessionCore.h"

#include <QPointer>

#include <utility>

automation::Variant runEntryPoint(SessionCore &core, const QString &procedure, const QList<automation::Variant> &args,
                                  bool *ok)
{
    // Cleared first, so the early returns below report failure.
    if (ok)
        *ok = false;
    SessionWindowState &st = core.stateForWrite();
    script::ScriptControl *engine = st.PostProcessingScriptHost.get();
    ScriptEntryPointHealth &health = st.scriptHealth;
    const QString key = procedure.toLower();
    if (!engine || health.errorBoxOpen || health.off.contains(key))
        return {};
    const QPointer<QMainWindow> window(&core.window());
    // A nested run (Host_Send from a Host.Send of Host_Timer) names itself while it runs.
    const QString outer = std::exchange(health.running, procedure);
    bool good = false;
    automation::Variant result = engine->run(procedure, args, &good);
    // The window owns the core, so once it is gone health must not be touched, not even to restore
    // the running name.
    if (!window)
        return {};
    health.running = outer;
    // A success wipes the earlier failure, so failures count only when consecutive.
    if (good)
        health.failedLastRun.remove(key);
    if (ok)
        *ok = good;
    return result;
}
