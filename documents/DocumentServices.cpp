/*
 * Keeps one shared set of installed callbacks and lists by name those still empty.
 */
#include "documents/DocumentServices.h"

#include "foundation/ServiceEntries.h"

#include <QMdiArea>

DocumentServices &documentServices()
{
    // Built on the first call, so it is ready even during static initialization.
    static DocumentServices services;
    return services;
}

const QList<qint32> &DocumentServices::documentTypes()
{
    static const QList<qint32> types = {4, 5, 6};
    return types;
}

QStringList DocumentServices::emptyEntries() const
{
    QStringList empty;
    for (const qint32 type : documentTypes()) {
        // value() gives an empty function for an absent key and inserts nothing: with only 4 and 5
        // installed, factories[6] is listed.
        if (!factories.value(type))
            empty.append(QStringLiteral("factories[%1]").arg(type));
    }
    // A new entry in the struct goes unreported until it is named here.
    empty += emptyServiceEntries({
        SERVICE_ENTRY(mdiArea), SERVICE_ENTRY(mainMenu), SERVICE_ENTRY(refreshTreeviewFonts),
        SERVICE_ENTRY(startAutoResizeTimer), SERVICE_ENTRY(applyAutoResize), SERVICE_ENTRY(arrange),
        SERVICE_ENTRY(updateRecentSessionList), SERVICE_ENTRY(openQuickConnectSession), SERVICE_ENTRY(showAbout),
        SERVICE_ENTRY(saveFormPosition), SERVICE_ENTRY(restoreFormPosition), SERVICE_ENTRY(rebuildAllColorSyntaxMenus),
        SERVICE_ENTRY(rebuildMacroMenu), SERVICE_ENTRY(rebuildColorSyntaxMenu),
    });
    return empty;
}
