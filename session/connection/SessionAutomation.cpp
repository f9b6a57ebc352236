/*
 * Drives a session window's unattended work from the timers that the session core owns. Handlers
 * keep their progress in a timer's Tag and in the window state, and act through the send, link,
 * status and display ports. Sending, connecting or running a script may close the window, so a
 * QPointer to it is tested before the core is used again after such a step.
 */
#include "session/connection/SessionAutomation.h"

#include "foundation/clsTimer.h"
#include "platform/automation/Conversions.h"
#include "platform/script/ScriptControl.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/frmSSHAuthentication.h"
#include "session/core/WireBytes.h"
#include "model/LogonMethods.h"
#include "model/clsSession.h"
#include "session/core/SessionSteps.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

namespace {

// Tags hold counters as text, so "2" reads as 2.
int tagNumber(const clsTimer &timer)
{
    return int(automation::leadingNumber(automation::CStr(timer.Tag())));
}

} // namespace

SessionAutomation::SessionAutomation(SessionCore &core, SendPort &send, StatusPort &status, LinkPort &link,
                                     DisplayPort &display)
    : m_core(core)
    , m_send(send)
    , m_status(status)
    , m_link(link)
    , m_display(display)
{
    SessionTimers &t = m_core.timers();
    connect(&t.tmrAutoConnect, &clsTimer::Timer, this, &SessionAutomation::tmrAutoConnect_Timer);
    connect(&t.tmrAutoLogon, &clsTimer::Timer, this, &SessionAutomation::tmrAutoLogon_Timer);
    connect(&t.tmrAutoSendCommands, &clsTimer::Timer, this, &SessionAutomation::tmrAutoSendCommands_Timer);
    connect(&t.tmrPromptLogin, &clsTimer::Timer, this, &SessionAutomation::tmrPromptLogin_Timer);
    connect(&t.tmrRC, &clsTimer::Timer, this, &SessionAutomation::tmrRC_Timer);
    connect(&t.tmrAutoReconnect, &clsTimer::Timer, this, &SessionAutomation::tmrAutoReconnect_Timer);
}

void SessionAutomation::tmrAutoConnect_Timer()
{
    // Stopped before connecting, so the timer cannot fire again while the connect runs.
    m_core.timers().tmrAutoConnect.setEnabled(false);
    sessionStep(m_core, [&] { m_link.CONNECTION_STATE(1); });
}

void SessionAutomation::sendPassword()
{
    const clsSession *s = m_core.session().get();
    if (!s)
        return;
    QString text = s->sPassword;
    if (s->TerminatingCharEnabled)
        text += m_core.state().sentLineEnd();
    sessionStep(m_core, [&] { m_send.TransmitToTransport(wireBytes(text), true, false, false); });
}

// Logs on in two ticks told apart by the Tag. The first sends the user name, sets the Tag to
// "password" and starts the timer again for 500 ms; the second sends the password and starts the
// timer for the start commands.
void SessionAutomation::tmrAutoLogon_Timer()
{
    clsTimer &logon = m_core.timers().tmrAutoLogon;
    logon.setEnabled(false);
    m_core.stateForWrite().bAutoLogonDone = true;
    if (!m_core.session())
        return;
    const QPointer<QMainWindow> alive(&m_core.window());
    if (automation::CStr(logon.Tag()) == QLatin1String("password")) {
        sendPassword();
        if (alive)
            m_core.timers().tmrAutoSendCommands.setEnabled(true);
        return;
    }
    // A copy, so the send does not depend on the session staying bound.
    const QString user = m_core.session()->sUsername;
    sessionStep(m_core, [&] { m_send.txData(user, false, false); });
    if (!alive)
        return;
    logon.setTag(automation::Variant(QStringLiteral("password")));
    logon.setInterval(500);
    logon.setEnabled(true);
}

// Empty entries are skipped, and a single "|" stays part of its command. With both lists on, the
// global entries "a" and "" and the local text "b||||c" give a, b, c.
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
    const QPointer<QMainWindow> alive(&m_core.window());
    // The connection may have ended since the timer was started; then nothing is sent.
    if (m_core.state().cnConnectionState == 1 && m_core.session()) {
        const clsSession &s = *m_core.session();
        // The list is built in full before the first send, so the loop no longer reads the
        // session, which a command may change.
        const QStringList commands = startCommands(s.bUseGlobalStartCmd, objPreferences.GlobalCommands,
                                                   s.bUseLocalStartCmd, s.sLocalStartCommands);
        for (const QString &command : commands) {
            sessionStep(m_core, [&] { m_send.SendData(command, false, false); });
            if (!alive)
                return;
        }
    }
    // Stopped even when nothing was sent: skipped commands are not tried again until something
    // starts the timer anew.
    m_core.timers().tmrAutoSendCommands.setEnabled(false);
}

void SessionAutomation::tmrPromptLogin_Timer()
{
    clsTimer &prompt = m_core.timers().tmrPromptLogin;
    prompt.setEnabled(false);
    // The Tag counts the logon tries: "2" still brings up the dialog, "3" does not.
    if (tagNumber(prompt) >= 3 || !m_core.session() || m_core.state().bClosing)
        return;
    // Without a parent: a window closed while the dialog is up leaves the dialog whole,
    // and its Session empty.
    frmSSHAuthentication dialog;
    dialog.Session = SessionHandle(m_core);
    dialog.Link = SessionPortHandle<LinkPort>(m_core, m_link);
    const clsSession &s = *m_core.session();
    // With this logon method the fields start from the session's stored name and password,
    // otherwise from the temporary ones in the window state.
    const bool remembered = s.SSHAuthenticationMethod == lmPasswordAtConnection;
    dialog.chkRemember->setChecked(remembered);
    dialog.txtLogonUserName->setText(remembered ? s.sUsername : m_core.state().TempUsername);
    dialog.txtLogonPassword->setText(remembered ? s.sPassword : m_core.state().TempPassword);
    // Nothing of this object is used after the dialog returns, because the window may have gone
    // meanwhile.
    dialog.showModal();
}

// Sends the reboot sequence, then leaves the disconnect and the reconnect to tmrRC_Timer(), which
// counts ticks from the "0" put in the Tag here.
void SessionAutomation::InitiateReboot()
{
    const clsSession *s = m_core.session().get();
    if (!s || !s->bRebootEnabled)
        return;
    const QPointer<QMainWindow> alive(&m_core.window());
    const QString sequence = s->sRebootSequence;
    sessionStep(m_core, [&] { m_send.SendData(sequence, false, false); });
    if (!alive || !m_core.session())
        return;
    // Fetched again, as the send may have left another session bound.
    s = m_core.session().get();
    if (s->ClearScreenOnReboot)
        sessionStep(m_core, [&] { m_display.CLEAR_DATA(); });
    clsTimer &rc = m_core.timers().tmrRC;
    SessionWindowState &st = m_core.stateForWrite();
    rc.setTag(automation::Variant(QStringLiteral("0")));
    // With a delay a tick is one second, and both settings count from the same start: 5 and 20
    // disconnect after about 5 seconds and reconnect at about 20, not 20 after the disconnect.
    // Without it the two steps come at about 200 and 400 ms.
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
    sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
    rc.setEnabled(true);
}

// Uses the same tick counter as a reboot, but sends nothing and leaves bRebootCycle as it is.
// Resetting the Tag makes a cycle already running start over.
void SessionAutomation::InitiateReconnect()
{
    clsTimer &rc = m_core.timers().tmrRC;
    SessionWindowState &st = m_core.stateForWrite();
    rc.setTag(automation::Variant(QStringLiteral("0")));
    rc.setInterval(200);
    st.nDisconnectTick = 1;
    st.nReconnectTick = 2;
    rc.setEnabled(true);
}

// Advances the count and acts on two ticks: the first match disconnects and leaves the timer
// running, the second connects and ends the cycle. As the timer stops at the reconnect tick, the
// disconnect tick has to be the smaller one.
void SessionAutomation::tmrRC_Timer()
{
    clsTimer &rc = m_core.timers().tmrRC;
    const int tick = tagNumber(rc) + 1;
    rc.setTag(automation::Variant(QString::number(tick)));
    const QPointer<QMainWindow> alive(&m_core.window());
    if (tick == m_core.state().nDisconnectTick) {
        sessionStep(m_core, [&] { m_link.CONNECTION_STATE(0); });
        return;
    }
    if (tick != m_core.state().nReconnectTick)
        return;
    sessionStep(m_core, [&] { m_link.CONNECTION_STATE(1); });
    if (!alive)
        return;
    m_core.stateForWrite().bRebootCycle = false;
    sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
    m_core.timers().tmrRC.setEnabled(false);
    // The cycle has ended: keys typed during it wait for the connect it made, if any.
    m_send.connectionChanged();
}

void SessionAutomation::ApplyAutoReconnect()
{
    m_core.timers().tmrAutoReconnect.setEnabled(m_core.session() && m_core.session()->autoReconnect);
    // Request 3 neither opens nor closes the link; it makes the connection refresh its menus and
    // status.
    sessionStep(m_core, [&] { m_link.CONNECTION_STATE(3); });
}

void SessionAutomation::ToggleAutoReconnect()
{
    if (!m_core.session())
        return;
    m_core.session()->autoReconnect = !m_core.session()->autoReconnect;
    ApplyAutoReconnect();
}

void SessionAutomation::SetAutoReconnect(bool autoReconnect)
{
    if (!m_core.session())
        return;
    m_core.session()->autoReconnect = autoReconnect;
    ApplyAutoReconnect();
}

void SessionAutomation::tmrAutoReconnect_Timer()
{
    // The timer keeps running while the link is up, so a later loss is picked up at a following
    // tick.
    if (m_core.state().cnConnectionState != 0)
        return;
    const QPointer<QMainWindow> alive(&m_core.window());
    SessionWindowState &st = m_core.stateForWrite();
    // The script's entry point runs before the attempt and may close the window. If it has
    // connected already, the request below finds state 1 and changes nothing.
    if (st.bHasHostAttemptAutoReconnect && st.PostProcessingScriptHost)
        sessionStep(m_core, [&] { runEntryPoint(m_core, QStringLiteral("Host_AttemptAutoReconnect")); });
    if (alive)
        sessionStep(m_core, [&] { m_link.CONNECTION_STATE(1); });
}
