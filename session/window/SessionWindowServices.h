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
    // The command repeater window: its state (0 running, 1 stopped, 2 paused), what starts
    // its cycles (0 the timer, 1 received data) and one data-triggered step.
    std::function<int()> RepeaterState;
    std::function<int()> RepeaterSendCommandOn;
    std::function<void(const QString &sData)> RepeaterReceiveData;
};

SessionWindowServices &sessionWindowServices();
