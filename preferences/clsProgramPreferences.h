#pragma once

#include "preferences/clsSessionManagerSettings.h"
#include "preferences/clsWindowSlot.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class CommandBar;

// Every program-wide setting. Exactly one instance exists, objPreferences. Load fills it
// at start-up from the preferences file, Save writes it back; in between every part of
// the program reads and writes the members directly.
class clsProgramPreferences
{
public:
    clsProgramPreferences();

    qint16 Splash = 0;
    qint16 OpenLast = 0;
    qint16 AutoResize = 0;
    qint16 LastKnownResize = 0;
    QString LastSessionFile;
    qint16 FormMemory = 0;
    qint16 AssociateTERMINALExtension = 0;
    qint16 AssociateFTPExtension = 0;
    clsWindowSlot WindowSlot1, WindowSlot2, WindowSlot3, WindowSlot4, WindowSlot5;
    QString FileMacros;
    QString FileCommandLibrary;
    QString FileVariableManager;
    QString FileCommandRepeater;
    QString FileCustomData;
    QString FileMenuDefinition;
    bool VariableManagerEnabled = false;
    bool VariableManagerToolboxHidden = false;
    bool DataConverterEnabled = false;
    qint16 DataConverterFormat = 0;
    qint16 DataConverterGroupBytes = 0;
    bool CommandLibraryToolboxHidden = false;
    clsSessionManagerSettings SessionManager;
    // Absent until the preferences reader or the session manager assigns a list.
    std::optional<QStringList> SessionManagerExpanded;
    bool CommandRepeaterToolboxHidden = false;
    QStringList GlobalCommands;
    bool StatusBarInvisible = false;
    bool ToolboxInvisible = false;
    QString RawDataFilePath;
    qint32 RawDataRate = 0;
    qint32 RawDataBytes = 0;
    QString TransmitTextFilePath;
    QString TransmitRawFilePath;
    QStringList RecentSessions;
    bool BetaUpdate = false;
    bool LineApproval = false;
    bool MultiInstance = false;
    QString SessionDirectory;
    QString ScriptsDirectory;
    QString ConfigurationDirectory;
    QString LogDirectory;
    QString FileTransferDirectory;
    QStringList LoadSessionsOnStartup;
    bool MenuFontBold = false;
    bool MenuFontItalic = false;
    QString MenuFontName;
    qint16 MenuFontSize = 0;
    bool MenuFontSystem = false;

    // Slot 1 to 5 (the same object on every call); nullptr for any other index.
    clsWindowSlot *GetWindowsSlot(qint16 index);

    QString PreferencesFile() const;
    QString DefaultPreferencesFile() const;
    QString LayoutFile() const;
    QString DefaultLayoutFile() const;
    QString DefaultSessionFile() const;

    void Load();
    void Save();

    // Start-up sessions: whole paths compared ignoring case.
    bool IsSessionLoadOnStartup(const QString &sessionFile) const;
    void AddSessionLoadOnStartup(const QString &sessionFile);
    void RemoveSessionLoadOnStartup(const QString &sessionFile);
    void ReplaceSessionLoadOnStartup(const QString &oldSessionFile, const QString &newSessionFile);

    // Corrects the menu font (empty name, size outside 3..14) and applies it to menu.
    void ApplyMenuFont(CommandBar &menu);

    // The folder of the files the program ships (templates, an old preferences file and the
    // folders that older installations kept beside the program). Set for tests.
    static QString programFolder();
    static void setProgramFolder(const QString &folder);

    // A preferences file that was refused or read only in part. The next Save keeps it as
    // "<file>.bad" before replacing it, so the settings after the bad value are not lost.
    void noteFailedRead(const QString &file) { m_failedRead = file; }
    QString failedRead() const { return m_failedRead; }

private:
    void SetDefaultDirectories();
    void SetDefaultDataFiles();
    void keepFailedFile();

    QString m_failedRead;
};

extern clsProgramPreferences objPreferences;

// The global commands as a box shows them: each non-empty entry on a line of its own,
// every line ending in a line break.
QString GlobalCommandsBoxText(const QStringList &commands);
// The box's text back as entries: blanks at both ends of the whole text dropped, then
// every line an entry, empty ones included; an empty box gives no entry.
QStringList GlobalCommandsFromBoxText(const QString &text);
