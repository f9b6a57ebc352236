#pragma once

#include "session/model/SessionRef.h"

#include <QString>

#include <functional>

class CommandTool;

// What a session window needs of the windows above it (the main window, the session
// manager). The main window installs each at start-up; tests install recording fakes. A
// service that is not installed does nothing.
struct SessionWindowServices {
    // The command dispatcher: runs the command of a clicked tool on the current document.
    std::function<void(CommandTool *tool)> GlobalMenuSelect;
    // The session manager takes over the changed settings of an open session.
    std::function<void(const SessionRef &session)> ApplySessionProperties;
    // The program was started with "nohook": no window installs a keyboard hook.
    std::function<bool()> NoKeyboardHook;
    // The data converter window takes a selection.
    std::function<void(const QString &text)> ConvertData;
    // The variable manager's and the command repeater's variables: how many there are, and
    // the text with the first "[" name "]" of each replaced (true when one was).
    std::function<int()> VariableManagerGetVariableCount;
    std::function<bool(QString &sData)> VariableManagerProcessString;
    std::function<int()> CommandRepeaterGetVariableCount;
    std::function<bool(QString &sData)> CommandRepeaterProcessString;
};

SessionWindowServices &sessionWindowServices();
