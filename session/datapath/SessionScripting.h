#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include "platform/automation/ObjectRef.h"

#include <QObject>
#include <QString>

class clsScriptHost;

namespace script {
class ScriptControl;
struct ScriptError;
}

// The scripting of a session window: the window's script host ("Host", made at load with
// EDIT the line view and Session the window), the window's answer to each of the host's
// events, and the statements run in the loaded post-processing script.
//
// Host events: Connect and Disconnect set the connection, Post shows text as the program's
// own, Send hands a line to the send pipeline, Log writes to the session log while logging
// is on, Clear empties the views, SendQueue starts working off the queue on tmrSendQueue
// (first wait: the first item's Delay, a negative one as 0), ClearQueue stops it, and the
// host timer's tick runs the script's Host_Timer when the loaded script defines it.
class SessionScripting : public QObject
{
    Q_OBJECT
public:
    SessionScripting(SessionCore &core, SendPort &send, DisplayPort &display, LogPort &log, WindowPort &window,
                     LinkPort &link);
    ~SessionScripting() override;

    // Makes the window's host (load step); a second call keeps the first host.
    void createHost();
    clsScriptHost *host() const;

    // Evaluates the text in the loaded post-processing script; nothing without one.
    void ExecuteScriptStatement(const QString &SCCmd);

    // The box of an error of a post-processing script: critical icon, the program's title,
    // the error's description and number, then the script file and where in it the error
    // was. The debug log and the script debug window (when it is open) get the same in one
    // line.
    static void ShowPostProcessingScriptError(const script::ScriptError &error, const QString &scriptFile);
    // That line: the file, the line (and column, for a syntax error), the description and
    // the number.
    static QString postProcessingErrorPlace(const script::ScriptError &error, const QString &scriptFile);
    // Where: the file, the evaluated statement or the line, and the column of a syntax error.
    static QString postProcessingErrorWhere(const script::ScriptError &error, const QString &scriptFile);
    // Reports the errors of a post-processing engine running scriptFile that way.
    static void reportErrorsOf(script::ScriptControl &engine, const QString &scriptFile);
    // An error of the window's loaded post-processing script (scriptFile), kept to one box
    // (ScriptEntryPointHealth): while the script's box is open another error only goes to
    // the debug log and the open debug window; an entry point that fails again on the run
    // after its box is turned off, and the status bar says so; else the box above.
    static void reportPostProcessingError(SessionCore &core, const script::ScriptError &error,
                                          const QString &scriptFile);

private:
    void sendQueue(const automation::ObjectRef &queue);
    void clearQueue();
    void timerElapsed();

    SessionCore &m_core;
    SendPort &m_send;
    DisplayPort &m_display;
    LogPort &m_log;
    WindowPort &m_windowPort;
    LinkPort &m_link;
};
