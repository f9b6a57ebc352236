#pragma once

#include "model/SessionRef.h"

#include <QString>
#include <QStringList>

#include <functional>

class CommandTool;

// What only the session windows need of the windows above them (the main window, the
// session manager, the command repeater and variable manager). What they share with the
// documents and the shell has its entry in the lower registry: the main window's bar and
// the colour-syntax menus in DocumentServices, the data converter in ToolServices. The main
// window installs each at start-up; tests install recording fakes. A service that is not
// installed does nothing.
struct SessionWindowServices {
    // The command dispatcher: runs the command of a clicked tool on the current document.
    std::function<void(CommandTool *tool)> GlobalMenuSelect;
    // The session manager takes over the changed settings of an open session.
    std::function<void(const SessionRef &session)> ApplySessionProperties;
    // The program was started with "nohook": no window installs a keyboard hook.
    std::function<bool()> NoKeyboardHook;
    // The command repeater: its run state (0 running, 1 stopped, 2 paused) and what starts
    // its cycles (0 its timer, 1 received data); a block of text that the current session
    // window received; the number of rows of its variables and the substitution of its
    // variables' tokens in a text to send (true when one was replaced).
    std::function<qint32()> RepeaterState;
    std::function<qint32()> RepeaterSendCommandOn;
    std::function<void(const QString &sData)> RepeaterReceiveData;
    std::function<qint32()> RepeaterGetVariableCount;
    std::function<bool(QString &sData)> RepeaterProcessString;
    // The variable manager: its number of rows and the replacement of its variables' tokens
    // in a text to send (one pass; true when one was replaced).
    std::function<qint32()> VariableManagerGetVariableCount;
    std::function<bool(QString &sData)> VariableManagerProcessString;
    // Closes the main window, which runs the program's shut-down.
    std::function<void()> CloseMainWindow;

    // The entries nobody installed, by name.
    QStringList emptyEntries() const;
};

SessionWindowServices &sessionWindowServices();
