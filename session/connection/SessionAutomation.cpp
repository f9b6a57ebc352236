#include "session/connection/SessionAutomation.h"

#include "foundation/clsTimer.h"
#include "platform/automation/Conversions.h"
#include "platform/script/ScriptControl.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/frmSSHAuthentication.h"
#include "session/datapath/SessionSend.h"
#include "model/clsSession.h"
#include "session/window/SessionSteps.h"
#include "session/window/frmSession.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

namespace {

int tagNumber(const clsTimer &timer)
{
    return int(automation::leadingNumber(automation::CStr(timer.Tag())));
}

} // namespace

SessionAutomation::SessionAutomation(frmSession &window)
    : m_w(window)
{
    SessionTimers &t = m_w.timers();
    connect(&t.tmrAutoConnect, &clsTimer::Timer, this, &SessionAutomation::tmrAutoConnect_Timer);
    connect(&t.tmrAutoLogon, &clsTimer::Timer, this, &SessionAutomation::tmrAutoLogon_Timer);
    connect(&t.tmrAutoSendCommands, &clsTimer::Timer, this, &SessionAutomation::tmrAutoSendCommands_Timer);
    connect(&t.tmrPromptLogin, &clsTimer::Timer, this, &SessionAutomation::tmrPromptLogin_Timer);
    connect(&t.tmrRC, &clsTimer::Timer, this, &SessionAutomation::tmrRC_Timer);
    connect(&t.tmrAutoReconnect, &clsTimer::Timer, this, &SessionAutomation::tmrAutoReconnect_Timer);
}

void SessionAutomation::tmrAutoConnect_Timer()
{
    m_w.timers().tmrAutoConnect.setEnabled(false);
    sessionStep(m_w, [&] { m_w.CONNECTION_STATE(1); });
}

void SessionAutomation::sendPassword()
{
    const clsSession *s = m_w.objSession.get();
    if (!s)
        return;
    QString text = s->sPassword;
    if (s->TerminatingCharEnabled)
        text += m_w.state().TerminatingCharacter;
    sessionStep(m_w, [&] { m_w.sendPart().TransmitToTransport(SessionSend::wireBytes(text), true, false, false); });
}

void SessionAutomation::tmrAutoLogon_Timer()
{
    clsTimer &logon = m_w.timers().tmrAutoLogon;
    logon.setEnabled(false);
    m_w.stateForWrite().bAutoLogonDone = true;
    if (!m_w.objSession)
        return;
    const QPointer<frmSession> alive(&m_w);
    if (automation::CStr(logon.Tag()) == QLatin1String("password")) {
        sendPassword();
        if (alive)
            m_w.timers().tmrAutoSendCommands.setEnabled(true);
        return;
    }
    const QString user = m_w.objSession->sUsername;
    sessionStep(m_w, [&] { m_w.txData(user, false, false); });
    if (!alive)
        return;
    logon.setTag(automation::Variant(QStringLiteral("password")));
    logon.setInterval(500);
    logon.setEnabled(true);
}

QStringList SessionAutomation::startCommands(bool global, const QStringList &globalCommands, bool local,
                                             const QString &localCommands)
{
    QStringList commands;
    if (global) {
        for (const QString &entry : globalCommands)
            if (!entry.isEmpty())
                commands.append(entry);
    }
    if (local) {
        for (const QString &piece : localCommands.split(QStringLiteral("||")))
            if (!piece.isEmpty())
                commands.append(piece);
    }
    return commands;
}

void SessionAutomation::tmrAutoSendCommands_Timer()
{
    const QPointer<frmSession> alive(&m_w);
    if (m_w.state().cnConnectionState == 1 && m_w.objSession) {
        const clsSession &s = *m_w.objSession;
        const QStringList commands = startCommands(s.bUseGlobalStartCmd, objPreferences.GlobalCommands,
                                                   s.bUseLocalStartCmd, s.sLocalStartCommands);
        for (const QString &command : commands) {
            sessionStep(m_w, [&] { m_w.SendData(command, false, false); });
            if (!alive)
                return;
        }
    }
    m_w.timers().tmrAutoSendCommands.setEnabled(false);
}

void SessionAutomation::tmrPromptLogin_Timer()
{
    clsTimer &prompt = m_w.timers().tmrPromptLogin;
    prompt.setEnabled(false);
    if (tagNumber(prompt) >= 3 || !m_w.objSession)
        return;
    // Without a parent: a window closed while the dialog is up leaves the dialog whole,
    // and its Session empty.
    frmSSHAuthentication dialog;
    dialog.Session = &m_w;
    const clsSession &s = *m_w.objSession;
    const bool remembered = s.SSHAuthenticationMethod == 1;
    dialog.chkRemember->setChecked(remembered);
    dialog.txtLogonUserName->setText(remembered ? s.sUsername : m_w.state().TempUsername);
    dialog.txtLogonPassword->setText(remembered ? s.sPassword : m_w.state().TempPassword);
    dialog.showModal();
}

void SessionAutomation::InitiateReboot()
{
    const clsSession *s = m_w.objSession.get();
    if (!s || !s->bRebootEnabled)
        return;
    const QPointer<frmSession> alive(&m_w);
    const QString sequence = s->sRebootSequence;
    sessionStep(m_w, [&] { m_w.SendData(sequence, false, false); });
    if (!alive || !m_w.objSession)
        return;
    s = m_w.objSession.get();
    if (s->ClearScreenOnReboot)
        sessionStep(m_w, [&] { m_w.CLEAR_DATA(); });
    clsTimer &rc = m_w.timers().tmrRC;
    SessionWindowState &st = m_w.stateForWrite();
    rc.setTag(automation::Variant(QStringLiteral("0")));
    if (s->bRebootDelay) {
        rc.setInterval(1000);
        st.nDisconnectTick = std::int16_t(s->nRebootReconnectTimer1);
        st.nReconnectTick = std::int16_t(s->nRebootReconnectTimer2);
    } else {
        rc.setInterval(200);
        st.nDisconnectTick = 1;
        st.nReconnectTick = 2;
    }
    st.bRebootCycle = true;
    sessionStep(m_w, [&] { m_w.UpdatePictureStatus(); });
    rc.setEnabled(true);
}

void SessionAutomation::InitiateReconnect()
{
    clsTimer &rc = m_w.timers().tmrRC;
    SessionWindowState &st = m_w.stateForWrite();
    rc.setTag(automation::Variant(QStringLiteral("0")));
    rc.setInterval(200);
    st.nDisconnectTick = 1;
    st.nReconnectTick = 2;
    rc.setEnabled(true);
}

void SessionAutomation::tmrRC_Timer()
{
    clsTimer &rc = m_w.timers().tmrRC;
    const int tick = tagNumber(rc) + 1;
    rc.setTag(automation::Variant(QString::number(tick)));
    const QPointer<frmSession> alive(&m_w);
    if (tick == m_w.state().nDisconnectTick) {
        sessionStep(m_w, [&] { m_w.CONNECTION_STATE(0); });
        return;
    }
    if (tick != m_w.state().nReconnectTick)
        return;
    sessionStep(m_w, [&] { m_w.CONNECTION_STATE(1); });
    if (!alive)
        return;
    m_w.stateForWrite().bRebootCycle = false;
    sessionStep(m_w, [&] { m_w.UpdatePictureStatus(); });
    m_w.timers().tmrRC.setEnabled(false);
}

void SessionAutomation::ApplyAutoReconnect()
{
    m_w.timers().tmrAutoReconnect.setEnabled(m_w.objSession && m_w.objSession->autoReconnect);
    sessionStep(m_w, [&] { m_w.CONNECTION_STATE(3); });
}

void SessionAutomation::ToggleAutoReconnect()
{
    if (!m_w.objSession)
        return;
    m_w.objSession->autoReconnect = !m_w.objSession->autoReconnect;
    ApplyAutoReconnect();
}

void SessionAutomation::SetAutoReconnect(bool autoReconnect)
{
    if (!m_w.objSession)
        return;
    m_w.objSession->autoReconnect = autoReconnect;
    ApplyAutoReconnect();
}

void SessionAutomation::tmrAutoReconnect_Timer()
{
    if (m_w.state().cnConnectionState != 0)
        return;
    const QPointer<frmSession> alive(&m_w);
    SessionWindowState &st = m_w.stateForWrite();
    if (st.bHasHostAttemptAutoReconnect && st.PostProcessingScriptHost)
        sessionStep(m_w, [&] { st.PostProcessingScriptHost->run(QStringLiteral("Host_AttemptAutoReconnect")); });
    if (alive)
        sessionStep(m_w, [&] { m_w.CONNECTION_STATE(1); });
}
