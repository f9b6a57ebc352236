/*
 * Holds the program's one table of tool services and deals with entries nobody has installed.
 * emptyEntries() lists them by name without raising, while raiseMissingService() is for the moment
 * one is needed: it logs the name and throws.
 */
#include "documents/ToolServices.h"

#include "foundation/ServiceEntries.h"
#include "foundation/clsLogger.h"

ToolServices &toolServices()
{
    // Built on first use and shared, so a service installed through the returned reference is seen
    // by every later caller.
    static ToolServices services;
    return services;
}

const QStringList &ToolServices::dialogKeys()
{
    static const QStringList keys = {QStringLiteral("editmacro"), QStringLiteral("editcustomformat"),
                                     QStringLiteral("coloreditor")};
    return keys;
}

const QStringList &ToolServices::paneKeys()
{
    static const QStringList keys = {QStringLiteral("sessionmanager"), QStringLiteral("commandlibrary"),
                                     QStringLiteral("dataconverter"), QStringLiteral("variablemanager"),
                                     QStringLiteral("commandrepeater")};
    return keys;
}

QStringList ToolServices::emptyEntries() const
{
    QStringList empty = emptyServiceEntries({
        SERVICE_ENTRY(newTerminalSession), SERVICE_ENTRY(newWebSession), SERVICE_ENTRY(addLibraryCommand),
        SERVICE_ENTRY(addRepeaterCommand), SERVICE_ENTRY(convertData),
        SERVICE_ENTRY(sendTextFile), SERVICE_ENTRY(sendRawFile2), SERVICE_ENTRY(sendRawFile),
        SERVICE_ENTRY(refreshModems), SERVICE_ENTRY(saveMacroFile),
    });
    for (const QString &key : dialogKeys()) {
        // value() gives an empty entry for an absent key, so a key never added and one added
        // without a function are both listed, for example as showDialog[editmacro].
        if (!showDialog.value(key))
            empty.append(QStringLiteral("showDialog[%1]").arg(key));
    }
    for (const QString &key : paneKeys()) {
        if (!togglePane.value(key))
            empty.append(QStringLiteral("togglePane[%1]").arg(key));
    }
    return empty;
}

// Being an AutomationError, it is also caught by handlers written for that type.
MissingServiceError::MissingServiceError(const QString &entry)
    : automation::AutomationError(automation::Errors::NotSupported,
                                  QStringLiteral("The program has no service installed for ") + entry)
{
}

void raiseMissingService(const QString &entry)
{
    // Logged before the throw, so the missing entry is on record even where a caller swallows the
    // exception.
    objLogger.error(QStringLiteral("MENU - no service installed for ") + entry);
    throw MissingServiceError(entry);
}
