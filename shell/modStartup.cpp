/*
 * Takes the program from its arguments to its first window or to an exit status. Main checks the
 * folders, sets up log, registry and data directory, offers the migration, and then hands its
 * command line to a running instance, shows the splash window or shows the main window. The order
 * matters: loadSetting reads through the registry object, and the migration needs
 * ApplicationDataDirectory. The main window finds its command line in StartupCommandLine, while
 * OpenCommandLine passes a command line to whatever opener has been installed.
 */
#include "shell/modStartup.h"

#include "documents/ProgramInfo.h"
#include "foundation/DocumentFileHeader.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsFileIO.h"
#include "foundation/clsLogger.h"
#include "foundation/clsRegistryInstance.h"
#include "manager/modQuickConnectPorts.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/bars/BarDesign.h"
#include "platform/ui/DialogState.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/properties/frmSessionProperties.h"
#include "shell/SingleInstance.h"
#include "shell/frmMain.h"
#include "shell/frmMigrate.h"
#include "shell/frmSplash.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstdio>

QString StartupCommandLine;

namespace {

const QString kSettingsKey = QStringLiteral("Software\\Drovane\\Zelmor");

// A function-local static is built on first use, so installing an opener does not depend on the
// order in which global objects are initialised.
CommandLineOpener &commandLineOpener()
{
    static CommandLineOpener opener;
    return opener;
}

// A value of the program's registry settings, lower-cased; its default when missing.
QString loadSetting(const QString &name, const QString &defaultValue)
{
    // Lower-casing lets "True" match the callers' comparison with "true". After an AutomationError
    // the default comes back as given, so it has to be passed in lower case.
    try {
        return automation::CStr(objRegistry->SettingGet(QStringLiteral("load"), name,
                                                        automation::Variant(defaultValue)))
            .toLower();
    } catch (const automation::AutomationError &) {
        return defaultValue;
    }
}

bool platformHasDisplay()
{
    // The name is that of the Qt platform plugin in use, so the application object has to exist by
    // now.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Each folder the program keeps its files in that it cannot use, with the reason; empty
// when it can use them all.
QStringList unusableFolders()
{
    const struct {
        const char *kind;
        QString path;
    } folders[] = {
        {"data", ProgramLocations::dataPath()},
        {"settings", ProgramLocations::configPath()},
        {"state", ProgramLocations::statePath()},
    };
    QStringList problems;
    QStringList seen;
    for (const auto &f : folders) {
        // Two kinds may share one folder; it is then checked once and reported under the first
        // kind in the table.
        if (seen.contains(f.path))
            continue;
        seen.append(f.path);
        const QString reason = ProgramLocations::unusableReason(f.path);
        if (!reason.isEmpty())
            problems.append(QStringLiteral("The %1 folder %2 cannot be used: %3").arg(QLatin1String(f.kind), f.path, reason));
    }
    return problems;
}

// The first main window: showing it runs its load sequence (preferences, ports, tool
// windows, the command-line document, the hand-off poll).
void showFirstMainWindow()
{
    frmMain::setLoadOnShow(true);
    auto *window = new frmMain;
    // Nothing here keeps the pointer: Qt deletes the window once it is closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

// The one-time offer to take over what version 2 left behind.
void offerMigration(const QString &commandLine, const QStringList &locations)
{
    // When this file exists no version-2 folder is looked at and no question is asked.
    if (objFileIO.FileExists(ApplicationDataDirectory + QStringLiteral("/Config/migrate.dat")))
        return;
    bool found = false;
    // One preferences.xml in any location is enough for the offer. The call stands left of the ||,
    // so the remaining locations are still checked after a hit.
    for (const QString &location : locations)
        found = objFileIO.FileExists(location + QStringLiteral("/preferences.xml")) || found;
    if (!found)
        return;
    const int answer = ui::prompts().msgBox(
        QStringLiteral(
            "Zelmor has detected configutation settings and data files from a previous version of "
            "Zelmor (version 2) on this system.\r\n\r\n"
            "Would you like to migrate these setting and files for use with Version 3?\r\n\r\n"
            "Please note, this migration will overwrite any existing Zelmor Version 3 preferences, "
            "data files, and sessions.  If you have been using Zelmor Version 3 BETA or Release "
            "Candidates you may not want to migrate older data.\r\n\r\n"
            "If you are upgrading from Zelmor Version 2 for the first time and want to import all "
            "your existing settings and sessions, please select 'Yes' to migrate."),
        ui::vbQuestion | ui::vbYesNo, QStringLiteral("Zelmor Migration"));
    if (answer == ui::vbYes) {
        frmMigrate dialog(ApplicationDataDirectory, locations, commandLine);
        dialog.showModal();
    } else {
        frmMigrate::WriteMarker(ApplicationDataDirectory);
    }
}

} // namespace

QStringList VersionTwoLocations()
{
    // GenericDataLocation contains no organisation or application name, so these paths do not
    // change with the names Main sets.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {clsProgramPreferences::programFolder(),
            data + QStringLiteral("/VirtualStore/Program Files/Drovane/Zelmor"),
            data + QStringLiteral("/VirtualStore/Program Files (x86)/Drovane/Zelmor")};
}

int HandOffCommandLine(const QString &commandLine)
{
    // Both failures return 1 and differ only in their line on stderr; NotTaken leaves the switch
    // to reach the code below it.
    switch (ProgramInstance().handOff(commandLine)) {
    case SingleInstance::HandedOff:
        return 0;
    case SingleInstance::TooLong:
        std::fputs("zelmor: the command line is too long to hand to the running instance\n", stderr);
        return 1;
    case SingleInstance::NotTaken:
        break;
    }
    std::fputs("zelmor: the running instance did not take the command line\n", stderr);
    return 1;
}

std::optional<int> Main(const StartupHooks &given)
{
    // Works on a copy so that the empty members can be filled in; after these checks each hook can
    // be called without a test.
    StartupHooks hooks = given;
    if (!hooks.arguments)
        hooks.arguments = [] { return QCoreApplication::arguments().mid(1); };
    if (!hooks.showMainWindow)
        hooks.showMainWindow = showFirstMainWindow;
    if (!hooks.versionTwoLocations)
        hooks.versionTwoLocations = VersionTwoLocations;
    if (!hooks.hasDisplay)
        hooks.hasDisplay = platformHasDisplay;

    // Qt builds its application-specific standard paths from these two names, so they are set
    // before any folder is looked up.
    QCoreApplication::setOrganizationName(QStringLiteral("Drovane"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelmor"));
    QApplication::setWindowIcon(ProgramIcon());
    useFallbackIconTheme();
    // The arguments become one text with single blanks between them: "alpha" and "23" give "alpha
    // 23", no arguments give an empty text.
    const QString commandLine = hooks.arguments().join(QLatin1Char(' '));

    if (const QStringList problems = unusableFolders(); !problems.isEmpty()) {
        for (const QString &problem : problems)
            std::fprintf(stderr, "zelmor: %s\n", qPrintable(problem));
        if (hooks.hasDisplay()) {
            ui::prompts().msgBox(QStringLiteral("Zelmor cannot start.\r\n\r\n") + problems.join(QStringLiteral("\r\n")),
                                 ui::vbCritical, DocumentFileHeader::programTitle);
        }
        return 1;
    }

    // The whole command line has to be exactly "-debug": "-debug alpha" leaves logging as it is
    // and goes on as an ordinary command line.
    if (commandLine == QLatin1String("-debug"))
        objLogger.EnableLogging();
    // A failure here is not fatal; start-up goes on after the trace line.
    if (!ui::keepDialogStateIn(ProgramLocations::configDirectory()))
        objLogger.trace(QStringLiteral("START - the file dialogs' state file cannot be made owner-only"));

    objLogger.trace(QStringLiteral("START - initializing registry settings"));
    // Has to come before the first loadSetting, which reads its values through this object.
    objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, kSettingsKey);
    objLogger.trace(QStringLiteral("START - initialized registry settings"));

    objLogger.trace(QStringLiteral("START - initializing application data directories"));
    ApplicationDataDirectory = ProgramLocations::dataDirectory();
    // An empty path means the data folder could not be made, and nothing after this point can do
    // without it.
    if (ApplicationDataDirectory.isEmpty()) {
        std::fputs("zelmor: cannot create the data folder\n", stderr);
        return 1;
    }
    InstallQuickConnectPortServices();
    InstallSessionPropertiesServices();

    // Comes ahead of the single-instance rule, so the question can appear even in a start that
    // then hands its command line over.
    offerMigration(commandLine, hooks.versionTwoLocations());

    // Apart from upper and lower case only the text "true" counts; "1" or "yes" leaves the
    // preference off.
    objPreferences.MultiInstance = loadSetting(QStringLiteral("multi-instance"), QStringLiteral("false"))
        == QLatin1String("true");

    objLogger.trace(QStringLiteral("START - initialized application data directories"));
    objLogger.trace(QStringLiteral("START - checking for previous running instances"));
    // The instance check stands left of the &&, so it is made even when several instances are
    // allowed.
    if (ProgramInstance().anotherInstanceRunning() && !objPreferences.MultiInstance)
        return HandOffCommandLine(commandLine);
    objLogger.trace(QStringLiteral("START - no previous running instances detected or mutli-instance allowed"));

    if (loadSetting(QStringLiteral("splash"), QStringLiteral("true")) == QLatin1String("true")) {
        objLogger.trace(QStringLiteral("START - loading splash screen"));
        // The splash window carries the start on from here, which is why it receives the command
        // line, the hook for the main window and the hand-off function. A value from Form_Load
        // ends the process, so the window is deleted without having been shown.
        auto *splash = new frmSplash(commandLine, hooks.showMainWindow, HandOffCommandLine, StartupCommandLine);
        if (const std::optional<int> ended = splash->Form_Load()) {
            delete splash;
            return ended;
        }
        splash->show();
    } else {
        objLogger.trace(QStringLiteral("START - loading main application window"));
        // Set before the window is shown, because showing it starts the load sequence that opens
        // the command-line document.
        StartupCommandLine = commandLine == QLatin1String("-debug") ? QString() : commandLine;
        hooks.showMainWindow();
    }
    return std::nullopt;
}

void setCommandLineOpener(CommandLineOpener opener)
{
    // Replaces an earlier opener; passing an empty function brings back the log line of
    // OpenCommandLine.
    commandLineOpener() = std::move(opener);
}

void OpenCommandLine(const QString &commandLine)
{
    if (commandLineOpener())
        commandLineOpener()(commandLine);
    else
        objLogger.trace(QStringLiteral("MAIN - nothing opens the command line: ") + commandLine);
}
