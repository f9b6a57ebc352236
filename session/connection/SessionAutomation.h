#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QObject>


// What a session window does without the user: the delayed connect after binding, the
// logon typed as text, the start commands, the reboot and reconnect cycles and the retry
// every 30 seconds while disconnected. Each runs on one of the window's timers.
class SessionAutomation : public QObject
{
    Q_OBJECT
public:
    SessionAutomation(SessionCore &core, SendPort &send, StatusPort &status, LinkPort &link, DisplayPort &display);

    void InitiateReboot();
    void InitiateReconnect();
    void ToggleAutoReconnect();
    void SetAutoReconnect(bool autoReconnect);
    // tmrAutoReconnect runs exactly while the session asks for auto reconnect; the menus follow.
    void ApplyAutoReconnect();

    // The start commands in sending order: the non-empty global entries when asked for,
    // then the non-empty pieces of the local list split at every "||".
    static QStringList startCommands(bool global, const QStringList &globalCommands, bool local,
                                     const QString &localCommands);

    void tmrAutoConnect_Timer();
    void tmrAutoLogon_Timer();
    void tmrAutoSendCommands_Timer();
    void tmrPromptLogin_Timer();
    void tmrRC_Timer();
    void tmrAutoReconnect_Timer();

private:
    // The password goes to this session's transport alone: no substitution, no script,
    // no echo, no log, no broadcast.
    void sendPassword();

    SessionCore &m_core;
    SendPort &m_send;
    StatusPort &m_status;
    LinkPort &m_link;
    DisplayPort &m_display;
};
