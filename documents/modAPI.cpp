#include "documents/modAPI.h"

#include "platform/automation/AutomationError.h"


namespace {

// The last "/" looked for from the second-to-last character on, -1 when none.
qsizetype nameStart(const QString &path)
{
    return path.size() >= 2 ? path.lastIndexOf(QLatin1Char('/'), path.size() - 2) : -1;
}

} // namespace

QString FileNameFromPath(const QString &path)
{
    // A path ending in "/" keeps it.
    const qsizetype slash = nameStart(path);
    if (slash < 0)
        automation::raiseError(automation::Errors::InvalidProcedureCall);
    return path.mid(slash + 1);
}

QString FileTitleFromPath(const QString &path)
{
    // The name first (as FileNameFromPath finds it), so a dot in a folder name does not
    // count; then its extension goes.
    const QString name = path.mid(nameStart(path) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}
