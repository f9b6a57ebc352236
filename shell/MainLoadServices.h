#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QDockWidget;
class QMainWindow;
class frmManager;

// What the main window's load and shut-down call of the parts that come with their own
// windows and files: the tool windows (command library, data converter, command repeater,
// variable manager), macros, custom data formats, quick connect. Belongs here: a step of the
// load or the shut-down that nobody else calls; a need other callers share has its entry in
// the lower registry that serves them all (the macro and colour-syntax menus are
// DocumentServices'). Each part installs its members when it is linked into the program;
// tests install fakes. A member left empty leaves its step at its debug-log line, and the
// shut-down writes nothing for it.
struct MainLoadServices {
    // The state of a system service (QueryServiceState: -1 when it cannot be opened).
    std::function<int(const QString &service, const QString &machine)> queryServiceState;

    // Quick connect prepares its toolbar.
    std::function<void()> InitializeQuickConnect;

    // The tool windows, each made as a dock of the main window with a fixed object name
    // (the main window places it and keeps it for the shut-down).
    using PaneFactory = std::function<QDockWidget *(QMainWindow &main)>;
    PaneFactory frmCommandLibrary, frmDataConvert, frmCommandRepeater, frmVariableManager;

    // The readers of the load, each with its file's path. A reader that fails reports it
    // itself (its own boxes) and records the failure with the tool files' reader, so that the
    // shut-down leaves that file alone.
    std::function<void(const QString &path)> RecallMacros, RecallCustomDataFormatFile;
    std::function<void(const QString &path)> RecallVariable, RecallCommandLibrary, RecallCommandRepeater;
    // The tool windows' toolbox switches and the data converter's settings.
    std::function<void(bool hidden)> hideVariableManagerToolbox, hideCommandLibraryToolbox,
        hideCommandRepeaterToolbox;
    std::function<void(bool enabled)> SetDataConverterEnabled;
    std::function<void(qint16 format, qint16 groupBytes)> SetDataConverterConversion;
    // frmManager.LoadPreferences.
    std::function<void(frmManager &manager)> LoadManagerPreferences;
    // The writers of the shut-down, each with its file's path.
    std::function<void(const QString &path)> SaveVariableManagerFile, SaveCommandLibraryFile,
        SaveCommandRepeaterFile;

    // Ends the process at once (tmrEnd's tick); the default ends it without further events.
    std::function<void()> endProcess;

    // The entries nobody installed, by name.
    QStringList emptyEntries() const;
};

MainLoadServices &mainLoadServices();
