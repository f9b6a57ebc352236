/*
 * Lower-cases a terminal type that matches a listed one in any case, so "XTERM" goes out as
 * "xterm"; empty or unlisted text returns unchanged.
 */
#include "model/TerminalTypes.h"

const QStringList &reportedTerminalTypes()
{
    static const QStringList types{QStringLiteral("none"), QStringLiteral("vt100"), QStringLiteral("linux"),
                                   QStringLiteral("ANSI"), QStringLiteral("xterm")};
    return types;
}

QString announcedTerminalType(const QString &type)
{
    for (const QString &listed : reportedTerminalTypes())
        if (type.compare(listed, Qt::CaseInsensitive) == 0)
            return listed.toLower();
    return type;
}
