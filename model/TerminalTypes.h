#pragma once

#include <QString>
#include <QStringList>

// The terminal types the property sheet's "Report Terminal Type to Host:" list offers, in
// list order and as the list shows them ("ANSI" among them, as the emulation list selects it).
const QStringList &reportedTerminalTypes();

// The name a session announces to its host (Telnet's terminal type, SSH's pty request) for
// the type it holds. Terminfo names are case-sensitive and lower case: a type of the list
// above, in whatever case it is written, goes in lower case ("ANSI" as "ansi"); any other
// text goes as it stands, since a typed name may be a terminfo name with capitals.
QString announcedTerminalType(const QString &type);
