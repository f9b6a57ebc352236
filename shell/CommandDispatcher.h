#pragma once

#include <QString>
#include <QStringList>

class CommandTool;
class frmMain;

// GlobalMenuSelect: every tool click of the main window's bar and of the session windows'
// bars ends here. The tool's name, lower-cased, is the command key; a table maps each key
// to its guard and its action on the main window or on the active document
// (DocumentWindows(CurrentDocID), whose members are asked by name through the document
// protocol).
//
// Guards: "document" needs IsValidDocument(), "open" needs CurrentDocID above 0; a failed
// guard, or a key that names no command, does nothing and says nothing. Any failure inside
// a command (a member the active window lacks, an empty slot, an error raised by a window,
// control or dialog) ends in the box titled "ERROR" (critical icon, OK) whose text is
// "MENU ERROR : ", the tool's name as it carries it, CR LF CR LF and the error's
// description. Nothing escapes to the caller.
//
// The five file-transfer commands differ: without a document they show the box "Invalid
// Session Window"; otherwise any failure, a cancelled file dialog among them, ends the
// command silently. A service entry nobody installed is never passed over: it reaches the
// error box from every command.
class CommandDispatcher
{
public:
    explicit CommandDispatcher(frmMain &main);

    void GlobalMenuSelect(CommandTool *tool);

    // The literal keys of the table, in the order they are tested.
    static QStringList commandKeys();
    // Whether the lower-cased key names a command of the table.
    static bool hasCommand(const QString &key);
    // Whether the lower-cased key falls into one of the families of tools recognised by
    // the start of their name ("macro", "recent", "colorsyntax", "control"), tested after
    // every literal key.
    static bool hasFamily(const QString &key);

private:
    // The command of the tool's key, when its guard lets it run.
    void run(CommandTool &tool);

    frmMain &m_main;
};
