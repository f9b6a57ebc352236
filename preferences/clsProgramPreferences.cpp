/*
 * Finds, loads and saves the program-wide settings held in objPreferences, and keeps the list of
 * start-up sessions and the menu font. Load sets the default folders, reads the user's preferences
 * file or else the one in the program's folder, and then fills in data file names and templates. A
 * read that ended early leaves its path in m_failedRead, and the next Save copies that file aside
 * before it writes the new one. The path getters build on ConfigurationDirectory, so they give
 * useful paths only once Load has set it. The two functions at the end turn the global commands
 * into box text and back.
 */
#include "preferences/clsProgramPreferences.h"

#include "foundation/BlankText.h"
#include "foundation/OwnerOnlyFiles.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsFileIO.h"
#include "foundation/clsLogger.h"
#include "platform/bars/CommandBar.h"
#include "platform/ui/Prompts.h"
#include "preferences/PreferencesSessionModel.h"
#include "preferences/cXMLSettings.h"
#include "preferences/modErrorText.h"

#include <QDir>
#include <QFile>
#include <QFont>

#include <exception>

clsProgramPreferences objPreferences;

namespace {
// Empty means that no folder was set; programFolder then asks ProgramLocations on each call.
QString g_programFolder;
}

// These values win over the header's initialisers, which give a size of 0, so the menu font is
// Arial 8 until a preferences file says otherwise.
clsProgramPreferences::clsProgramPreferences()
    : MenuFontName(QStringLiteral("Arial"))
    , MenuFontSize(8)
{
}

// The pointer leads into this object: callers change the slot in place and must not delete it.
clsWindowSlot *clsProgramPreferences::GetWindowsSlot(qint16 index)
{
    switch (index) {
    case 1: return &WindowSlot1;
    case 2: return &WindowSlot2;
    case 3: return &WindowSlot3;
    case 4: return &WindowSlot4;
    case 5: return &WindowSlot5;
    default: return nullptr;
    }
}

QString clsProgramPreferences::programFolder()
{
    return g_programFolder.isEmpty() ? ProgramLocations::sharedFilesDirectory() : g_programFolder;
}

void clsProgramPreferences::setProgramFolder(const QString &folder)
{
    g_programFolder = folder;
}

QString clsProgramPreferences::PreferencesFile() const
{
    return ConfigurationDirectory + QStringLiteral("/preferences.xml");
}

QString clsProgramPreferences::DefaultPreferencesFile() const
{
    return programFolder() + QStringLiteral("/preferences.xml");
}

QString clsProgramPreferences::LayoutFile() const
{
    return ConfigurationDirectory + QStringLiteral("/layout.dat");
}

QString clsProgramPreferences::DefaultLayoutFile() const
{
    return programFolder() + QStringLiteral("/CONFIG/layout.dat");
}

QString clsProgramPreferences::DefaultSessionFile() const
{
    return ConfigurationDirectory + QStringLiteral("/session.default");
}

void clsProgramPreferences::Load()
{
    try {
        cXMLSettings xml;
        // Comes first because PreferencesFile is built from ConfigurationDirectory, which is set
        // here.
        SetDefaultDirectories();
        QString file;
        // The user's own file wins over the one in the program's folder. With neither, file stays
        // empty and the current values stand.
        if (objFileIO.FileExists(PreferencesFile()))
            file = PreferencesFile();
        else if (objFileIO.FileExists(DefaultPreferencesFile()))
            file = DefaultPreferencesFile();
        if (!file.isEmpty()) {
            xml.LoadXMLPreferences(file);
            if (!xml.lastReadComplete())
                noteFailedRead(file);
        }
        // Runs after the read, so that the file names it brought in are checked too.
        SetDefaultDataFiles();
    } catch (const std::exception &e) {
        // Settings assigned before the exception stay as they are; the program goes on with them.
        ui::prompts().msgBox(QStringLiteral("Recall Program Preferences encountered an error: \r\n")
                                 + errorDescription(e),
                             ui::vbInformation, QStringLiteral("DEBUG"));
    }
}

void clsProgramPreferences::Save()
{
    try {
        cXMLSettings xml;
        SetDefaultDataFiles();
        // Must come before the write, which replaces the very file that is to be kept.
        keepFailedFile();
        // The result is not needed here: the writer has already shown a failure to the user.
        xml.SaveXMLPreferences(PreferencesFile());
    } catch (const std::exception &e) {
        objLogger.error(QStringLiteral("saving the preferences: ") + errorDescription(e));
    }
}

void clsProgramPreferences::keepFailedFile()
{
    if (m_failedRead.isEmpty())
        return;
    const QString failed = m_failedRead;
    // Cleared before the checks, so each failed read is dealt with once. A later Save would
    // otherwise copy the newly written file over the kept one.
    m_failedRead.clear();
    // A file read from the program's folder is not replaced by the save: nothing to keep.
    if (failed != PreferencesFile() || !QFile::exists(failed))
        return;
    const QString bad = failed + QStringLiteral(".bad");
    // QFile::copy does not overwrite, so an earlier .bad file has to go first; only the latest one
    // is kept.
    QFile::remove(bad);
    if (QFile::copy(failed, bad))
        objLogger.warn(QStringLiteral("preferences file could not be read whole; kept as ") + bad);
    else
        objLogger.error(QStringLiteral("preferences file could not be read whole and could not be kept as ") + bad);
}

void clsProgramPreferences::SetDefaultDirectories()
{
    SessionDirectory = ApplicationDataDirectory + QStringLiteral("/Sessions");
    ScriptsDirectory = ApplicationDataDirectory + QStringLiteral("/Scripts");
    ConfigurationDirectory = ApplicationDataDirectory + QStringLiteral("/Config");
    LogDirectory = ApplicationDataDirectory + QStringLiteral("/Log Files");
    FileTransferDirectory = objFileIO.System_GetSpecialPath(5);
    // FileTransferDirectory is not in this list: it is only looked up, not created.
    for (const QString &folder : {SessionDirectory, ScriptsDirectory, ConfigurationDirectory, LogDirectory}) {
        if (!objFileIO.DirectoryExists(folder))
            objFileIO.DirectoryCreate(folder);
    }
}

void clsProgramPreferences::SetDefaultDataFiles()
{
    // Pairs each data file member with its default name, so that one loop can check them all.
    const struct {
        QString *member;
        const char *name;
    } files[] = {
        {&FileMacros, "/My Command Macros.zmf"},
        {&FileMenuDefinition, "/menus.xml"},
        {&FileCustomData, "/My Custom Data Format.zcd"},
        {&FileVariableManager, "/My Variables.zvm"},
        {&FileCommandLibrary, "/My Command Library.zcl"},
        {&FileCommandRepeater, "/My Command Repeater.zcr"},
    };
    for (const auto &f : files) {
        // A name whose file is gone falls back to the default. Save runs this as well, so the
        // fallback is what gets stored. The default file itself need not exist.
        if (!objFileIO.FileExists(*f.member))
            *f.member = ConfigurationDirectory + QString::fromLatin1(f.name);
    }
    // Templates go in only where nothing is: an existing file is never replaced.
    // The copies are the user's alone, as every file the program makes: the default session
    // can hold credentials.
    const QString sessionDefault = ConfigurationDirectory + QStringLiteral("/session.default");
    const struct {
        QString copy, shipped;
    } templates[] = {
        {LayoutFile(), DefaultLayoutFile()},
        {sessionDefault, programFolder() + QStringLiteral("/DefaultSessionProperties.xml")},
        {ConfigurationDirectory + QStringLiteral("/QuickConnect.xml"), programFolder() + QStringLiteral("/QuickConnect.xml")},
    };
    for (const auto &t : templates) {
        if (!objFileIO.FileExists(t.copy) && objFileIO.FileExists(t.shipped))
            OwnerOnlyFiles::copyNew(clsFileIO::toLinuxPath(t.shipped), clsFileIO::toLinuxPath(t.copy));
    }
    // Reached with no file only when there was no template or its copy failed; a default session
    // is then written from built-in values.
    if (!objFileIO.FileExists(sessionDefault))
        writeBuiltInDefaultSession(sessionDefault);
}

// Session files in the list are paths: they match exactly once cleaned, case and all.
bool clsProgramPreferences::IsSessionLoadOnStartup(const QString &sessionFile) const
{
    if (LoadSessionsOnStartup.isEmpty())
        return false;
    // Both sides are cleaned, so "/a/./b.QRT" and "/a//b.QRT" match "/a/b.QRT". Links are not
    // followed: two routes to one file stay different.
    const QString wanted = QDir::cleanPath(sessionFile);
    for (const QString &entry : LoadSessionsOnStartup) {
        if (QDir::cleanPath(entry) == wanted)
            return true;
    }
    return false;
}

// The path is stored as given; cleaning is done only when comparing.
void clsProgramPreferences::AddSessionLoadOnStartup(const QString &sessionFile)
{
    if (!IsSessionLoadOnStartup(sessionFile))
        LoadSessionsOnStartup.append(sessionFile);
}

void clsProgramPreferences::RemoveSessionLoadOnStartup(const QString &sessionFile)
{
    const QString wanted = QDir::cleanPath(sessionFile);
    // Runs from the end so that a removal does not shift entries still to be looked at. Every
    // match goes, and an empty list starts at -1 and ends at once.
    for (qsizetype i = LoadSessionsOnStartup.size() - 1; i >= 0; --i) {
        if (QDir::cleanPath(LoadSessionsOnStartup.at(i)) == wanted)
            LoadSessionsOnStartup.removeAt(i);
    }
}

// The new path goes to the end of the list, not to the old one's place, and is added even if the
// old one was not listed.
void clsProgramPreferences::ReplaceSessionLoadOnStartup(const QString &oldSessionFile,
                                                        const QString &newSessionFile)
{
    RemoveSessionLoadOnStartup(oldSessionFile);
    AddSessionLoadOnStartup(newSessionFile);
}

void clsProgramPreferences::ApplyMenuFont(CommandBar &menu)
{
    // Corrections go into the members, so a later Save stores them. A size of 2 becomes 8, 3
    // stays, and 20 becomes 14.
    if (MenuFontName.isEmpty())
        MenuFontName = QStringLiteral("Arial");
    if (MenuFontSize <= 2)
        MenuFontSize = 8;
    if (MenuFontSize > 14)
        MenuFontSize = 14;
    // Starts from the menu's own font, so that attributes not set here are kept.
    QFont font = menu.font();
    font.setBold(MenuFontBold);
    font.setItalic(MenuFontItalic);
    font.setFamily(MenuFontName);
    font.setPointSize(MenuFontSize);
    const int selector = MenuFontSystem ? 0 : 1;
    menu.setMenuFont(font, selector);
    // Bars made after this one start with the same font.
    CommandBar::setStartingMenuFont(font, selector);
}

// For example "ls", "" and "pwd" give "ls\npwd\n".
QString GlobalCommandsBoxText(const QStringList &commands)
{
    QString text;
    for (const QString &command : commands)
        if (!command.isEmpty())
            text += command + QLatin1Char('\n');
    return text;
}

QStringList GlobalCommandsFromBoxText(const QString &text)
{
    QString lines = trimBlanks(text);
    // Splitting an empty text would give one empty entry instead of none.
    if (lines.isEmpty())
        return {};
    // Windows line ends are reduced first, or each entry would keep a trailing "\r".
    // "ls\r\n\r\npwd" gives "ls", "" and "pwd".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lines.split(QLatin1Char('\n'));
}
