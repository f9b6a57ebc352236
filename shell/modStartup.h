#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The command line as start-up or the splash window kept it for the main window: the whole
// command line, or empty text when it was exactly "-debug".
extern QString StartupCommandLine;

// What start-up needs from around it. Every member left empty takes the program's own.
struct StartupHooks {
    // The command-line arguments, the program's name excluded.
    std::function<QStringList()> arguments;
    // Shows the first main window (directly, or from the splash window's last tick).
    std::function<void()> showMainWindow;
    // The folders version 2 may have left its files in, in the order they are copied.
    std::function<QStringList()> versionTwoLocations;
    // Whether boxes can be shown: not on a platform without a screen (offscreen, minimal),
    // where a box would wait for an answer nobody can give.
    std::function<bool()> hasDisplay;
};

// The program's start-up: the folders it keeps its files in, debug log, registry settings
// key, data folder, the offer to take over a version-2 installation, the single-instance
// rule, then the splash window or the main window. A value: the process ends with that
// status (the command line went to the running instance, or it could not start); nothing:
// the event loop runs. A data, settings or state folder the program cannot use ends it with
// one message naming each such folder and the reason, on standard error and, when there is
// a display, in a box.
std::optional<int> Main(const StartupHooks &hooks = StartupHooks());

// Hands the command line to the instance already running: the exit status of a second start
// (0 once the running instance took it; 1, with a line on stderr, when it did not).
int HandOffCommandLine(const QString &commandLine);

// The three version-2 folders: the program's folder, then the user's two VirtualStore copies
// of it under the XDG data folder.
QStringList VersionTwoLocations();

// Opens what a command line names: a session file, a web address or a host. Every command
// line a second instance hands over goes to it. Nothing is installed until the main window opens documents; an
// uninstalled opener leaves a debug-log line only.
using CommandLineOpener = std::function<void(const QString &commandLine)>;
void setCommandLineOpener(CommandLineOpener opener);
void OpenCommandLine(const QString &commandLine);

