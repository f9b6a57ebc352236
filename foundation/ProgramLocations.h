#pragma once

#include <QString>

// The program's data folder, set by start-up before the main window loads; the session,
// script, configuration and log folders lie below it. No trailing separator.
extern QString ApplicationDataDirectory;

// Where the program keeps its files on this machine. Each folder it returns exists (made
// with mode 0700 when missing) or the result is empty.
//
//   data folder      $ZELMOR_DATA_DIR, else $XDG_DATA_HOME/Drovane/Zelmor
//   config folder    $ZELMOR_CONFIG_DIR, else $XDG_CONFIG_HOME/Drovane/Zelmor
//   state folder     $ZELMOR_STATE_DIR, else $ZELMOR_CONFIG_DIR, else $XDG_STATE_HOME/Drovane/Zelmor
//   shipped files    $ZELMOR_SHARE_DIR, else <folder of the executable>/../share/zelmor
class ProgramLocations
{
public:
    static QString dataDirectory();
    static QString configDirectory();
    static QString stateDirectory();
    // The same folders as named, whether they exist or not.
    static QString dataPath();
    static QString configPath();
    static QString statePath();
    // Why the program cannot keep its files in a folder (it cannot be made, or entered,
    // read and written), in the system's words; empty when it can. Makes it when missing.
    static QString unusableReason(const QString &path);
    static QString sharedFilesDirectory();
    // ApplicationDataDirectory once start-up set it, else dataDirectory(): the base of the
    // Config, Sessions, Scripts and Log Files folders.
    static QString applicationDataDirectory();

    // Creates path and its missing parents; every folder it creates gets mode 0700.
    static bool ensureDirectory(const QString &path);
};
