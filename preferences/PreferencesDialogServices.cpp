/*
 * Holds the one shared set of dialog callbacks, made on the first call, so that those who install
 * entries and those who call them use the same object.
 */
#include "preferences/PreferencesDialogServices.h"

#include "foundation/ServiceEntries.h"

PreferencesDialogServices &preferencesDialogServices()
{
    static PreferencesDialogServices services;
    return services;
}

QStringList PreferencesDialogServices::emptyEntries() const
{
    return emptyServiceEntries({
        SERVICE_ENTRY(availableComPorts), SERVICE_ENTRY(detectComPorts), SERVICE_ENTRY(fillQuickConnectComPorts),
        SERVICE_ENTRY(managerSessionDirectory), SERVICE_ENTRY(refreshSessionManager),
        SERVICE_ENTRY(editDefaultSession),
    });
}
