#include "documents/modAPI.h"

#include "platform/automation/AutomationError.h"

QString FileNameFromPath(const QString &path)
{
    // From the second-to-last character towards the start: a path ending in "/" keeps it.
    const qsizetype slash = path.size() >= 2 ? path.lastIndexOf(QLatin1Char('/'), path.size() - 2) : -1;
    if (slash < 0)
        automation::raiseError(automation::Errors::InvalidProcedureCall);
    return path.mid(slash + 1);
}

QString FileTitleFromPath(const QString &path)
{
    // The name first, so a dot in a folder name does not count.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}
