/*
 * Holds the program's one set of main-window links, made on the first call, and reports entries
 * that are still empty.
 */
#include "preferences/MainWindowLinks.h"

#include "foundation/ServiceEntries.h"

MainWindowLinks &mainWindowLinks()
{
    static MainWindowLinks links;
    return links;
}

QStringList MainWindowLinks::emptyEntries() const
{
    return emptyServiceEntries({
        SERVICE_ENTRY(mainWindow), SERVICE_ENTRY(menu), SERVICE_ENTRY(selectQuickConnectMethod),
        SERVICE_ENTRY(selectedQuickConnectMethod), SERVICE_ENTRY(showWindowSlotDialog),
    });
}
