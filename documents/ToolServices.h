#pragma once

#include "platform/automation/AutomationError.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class ISessionDocument;

// What the shell's commands, and the session windows, need of the tool windows, dialogs and
// editors that sit between the documents and the shell. Belongs here: a need only they have
// (the macro and colour-syntax menus are DocumentServices', the session tree's refresh is
// PreferencesDialogServices'). The main window installs every entry when it is made (tests
// install recording fakes); an entry that is not installed is a fault of the program, which
// a caller reports through requireService.
struct ToolServices {
    // Flips the visibility of a tool window's pane, loading the window first: by the
    // command's key ("sessionmanager", "commandlibrary", "dataconverter",
    // "variablemanager", "commandrepeater").
    QMap<QString, std::function<void()>> togglePane;
    // Shows a dialog or editor modally, owned by the main window: by the command's key
    // ("editmacro", "editcustomformat", "coloreditor").
    QMap<QString, std::function<void()>> showDialog;
    // The new-session dialog (frmNewSession.Initialize with the session folder, an empty
    // name and a ConnectionMethodCode, -1 for the default session's), shown modally.
    std::function<void(const QString &sessionDirectory, qint32 method)> newTerminalSession;
    // The new web-session dialog (frmNewWebSession.Initialize), shown modally.
    std::function<void(const QString &sessionDirectory)> newWebSession;
    // frmCommandLibrary.AddCommand and frmCommandRepeater.AddCommand: one command each.
    std::function<void(const QString &command)> addLibraryCommand;
    std::function<void(const QString &command)> addRepeaterCommand;
    // frmDataConvert.ConvertData: shows the text converted (the pane is not made visible).
    std::function<void(const QString &text)> convertData;
    // The file senders, shown modally on the session window frm: frmSendTextFile (TextFile),
    // frmSendRawFile2 (RAWFile) and the raw dump frmSendRawFile (RAWFile).
    std::function<void(const QString &file, ISessionDocument &frm)> sendTextFile;
    std::function<void(const QString &file, ISessionDocument &frm)> sendRawFile2;
    std::function<void(const QString &file, ISessionDocument &frm)> sendRawFile;
    // BuildModemList on the main window's serial control, then FillQuickConnectModems.
    std::function<void()> refreshModems;
    // SaveMacroFile(path): writes MacroTable to the macro file; True when saved.
    std::function<bool(const QString &path)> saveMacroFile;

    // The keys of showDialog and togglePane the program's commands use.
    static const QStringList &dialogKeys();
    static const QStringList &paneKeys();
    // The entries nobody installed, by name ("showDialog[editmacro]" for a keyed one).
    QStringList emptyEntries() const;
};

ToolServices &toolServices();

// An entry of a service registry that nobody installed: a fault of the program, never a
// silent skip. The error names the entry; the command dispatcher shows it in its box and
// the steps that pass over their failures let it through.
class MissingServiceError : public automation::AutomationError
{
public:
    explicit MissingServiceError(const QString &entry);
};

// Writes the debug-log line and raises MissingServiceError for the entry.
[[noreturn]] void raiseMissingService(const QString &entry);

// The entry when it is installed; otherwise the fault above.
template <typename Entry>
const Entry &requireService(const Entry &entry, const QString &name)
{
    if (!entry)
        raiseMissingService(name);
    return entry;
}
