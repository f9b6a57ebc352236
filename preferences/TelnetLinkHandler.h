#pragma once

#include <QString>

// The desktop's handler for telnet: links. The handler is the default application of
// "x-scheme-handler/telnet" in the user's mimeapps.list ($XDG_CONFIG_HOME, else
// ~/.config); ours is the desktop file zelmor.desktop, written into the user's
// applications folder ($XDG_DATA_HOME/applications, else ~/.local/share/applications)
// with an Exec line that runs this program with the link as its one argument. The
// handler that was there before is kept in the registry store, root HKEY_CLASSES_ROOT,
// key "telnet\shell\open\command", value "previous", so that it can be given back.
class TelnetLinkHandler
{
public:
    static QString desktopId() { return QStringLiteral("zelmor.desktop"); }
    static QString mimeAppsPath();
    static QString desktopFilePath();

    // The default entry for telnet: links as mimeapps.list holds it; empty when none.
    static QString current();
    // True when handler names our desktop file first.
    static bool isOurs(const QString &handler);

    // Makes this program the handler, keeping the old one as "previous". True when the
    // program is the handler afterwards.
    static bool Register(const QString &programPath);
    // Gives back the previous handler and forgets it; without one, drops our entry so that
    // the system's own default applies again.
    static void Restore();

    // The Exec value that runs program with the link as one argument (desktop entry quoting).
    static QString execLine(const QString &programPath);
    // Sets (or, with an empty handler, removes) the default entry for telnet: links.
    static bool setCurrent(const QString &handler);
};
