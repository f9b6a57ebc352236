#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QObject>
#include <QString>

class clsSession;
namespace script { struct ScriptError; }

// Carries the settings of the window's session into the live window: caption, fonts and
// colours, the line view's options, the bars, logging, the colour-syntax template, the
// terminal view and the network client, the command terminator, the post-processing script
// and its flags, the receive-polling and pacing timers, the prefix and suffix boxes, the key
// and the auto-reconnect timer. Every step stands alone: one that fails is skipped without a
// word and the next runs.
class SessionSettings : public QObject
{
    Q_OBJECT
public:
    SessionSettings(SessionCore &core, LinkPort &link, SendPort &send, StatusPort &status, ReconnectPort &reconnect,
                    DisplayPort &display, LogPort &log, TerminalModePort &terminalMode, ColorSyntaxPort &colorSyntax);

    // bKeepLogging false ends logging (binding a window to a session); true leaves an open
    // log open (applying edited settings).
    void ApplySessionToWindow(bool bKeepLogging);

    // The command terminator of a stored setting: a value quoted at both ends is read as
    // comma-separated notations ("13,10" -> CR LF, "%NULL%" -> byte 0); any other value is
    // taken as it stands. One character per byte.
    static QString resolveTerminator(const QString &setting);
    // A script name that stays inside the scripts folder: no separator, not "." or "..".
    static bool isBareScriptName(const QString &name);

private:
    void applyTerminal(clsSession &s);
    void loadPostProcessingScript(const clsSession &s);
    void applyPacing(const clsSession &s);
    void showScriptError(const script::ScriptError &error);

    SessionCore &m_core;
    LinkPort &m_link;
    SendPort &m_send;
    StatusPort &m_status;
    ReconnectPort &m_reconnect;
    DisplayPort &m_display;
    LogPort &m_log;
    TerminalModePort &m_terminalMode;
    ColorSyntaxPort &m_colorSyntax;
    // Errors while reading RUN_LAST are expected (a script that forbids undeclared names).
    bool m_quietErrors = false;
    // The file of the post-processing script loaded last, named in its error reports.
    QString m_postProcessingFile;
};
