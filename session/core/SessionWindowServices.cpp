/*
 * Holds the one registry of services that session windows call, and lists its uninstalled entries.
 */
#include "session/core/SessionWindowServices.h"

#include "foundation/ServiceEntries.h"

SessionWindowServices &sessionWindowServices()
{
    // Built on the first call and shared by all callers.
    static SessionWindowServices services;
    return services;
}

QStringList SessionWindowServices::emptyEntries() const
{
    // The list is kept by hand: a new service needs its entry here to be reported.
    return emptyServiceEntries({
        SERVICE_ENTRY(GlobalMenuSelect), SERVICE_ENTRY(ApplySessionProperties), SERVICE_ENTRY(NoKeyboardHook),
        SERVICE_ENTRY(RepeaterState), SERVICE_ENTRY(RepeaterSendCommandOn),
        SERVICE_ENTRY(RepeaterReceiveData), SERVICE_ENTRY(RepeaterGetVariableCount),
        SERVICE_ENTRY(RepeaterProcessString), SERVICE_ENTRY(VariableManagerGetVariableCount),
        SERVICE_ENTRY(VariableManagerProcessString),
        SERVICE_ENTRY(CloseMainWindow),
    });
}
