/*
 * Runs the opening steps of a serial or modem connection, reacts to what the serial control
 * reports afterwards, and switches the pass-through port. A plain serial line is connected by the
 * time open() returns, while a dialled or listening one only starts there and becomes connected
 * when COM_ModemEvent reports it. Failures while opening are thrown as AutomationError for the
 * connection procedure; later ones end the session through CONNECTION_STATE(0). Events, timers and
 * the Cancel button all work on the same control, window state and dial panel. A disconnect or an
 * error message may take the window away, so handlers that go on afterwards check a QPointer to it
 * first.
 */
#include "session/connection/SessionSerial.h"

#include "documents/DocumentServices.h"
#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/transports/SerialControl.h"
#include "platform/ui/ModalWait.h"
#include "session/connection/frmPassMode.h"
#include "session/connection/modModem.h"
#include "model/ConnectionMethods.h"
#include "model/clsSession.h"
#include "session/core/SessionSteps.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using automation::AutomationError;
using transports::SerialControl;

namespace {

constexpr int kBufferSize = 1024000;
const QString kCrLf = QStringLiteral("\r\n");

// A call needs a number to dial: an empty one would dial nothing at all.
void requireNumber(const QString &number)
{
    // The copy is stripped only for this test: "(555) 12-34" leaves "5551234" and passes, while "(
    // ) -" leaves nothing and is refused. The caller goes on with the number as entered.
    QString digits = number;
    for (const QChar c : {QChar(' '), QChar('('), QChar(')'), QChar('-')})
        digits.remove(c);
    if (digits.isEmpty())
        throw AutomationError(automation::Errors::InvalidProcedureCall,
                              QStringLiteral("No telephone number to dial: enter one in the session's properties."));
}

// A step of the control that failed raises the control's error.
void check(SerialControl &com, bool ok)
{
    if (!ok)
        throw AutomationError(com.lastError(), com.lastErrorText());
}

} // namespace

SessionSerial::SessionSerial(SessionCore &core, LinkPort &link, StatusPort &status)
    : m_core(core)
    , m_link(link)
    , m_status(status)
{
    // The link's control is fetched and connected here, so the link must be able to hand it out
    // before this object is built.
    SerialControl &com = m_link.COM();
    connect(&com, &SerialControl::commEvent, this, &SessionSerial::COM_CommEvent);
    connect(&com, &SerialControl::modemEvent, this, &SessionSerial::COM_ModemEvent);
    SessionTimers &t = m_core.timers();
    connect(&t.tmrModemPoll, &clsTimer::Timer, this, &SessionSerial::tmrModemPoll_Timer);
    connect(&t.tmrModemReListen, &clsTimer::Timer, this, &SessionSerial::tmrModemReListen_Timer);
    m_core.widgets().cancelDial = {this, [this] { cmdCancelDial_Click(); }};
}

// Builds the control's settings string: 9600, 0, 8, 1 gives "9600,n,8,1". The letter and its comma
// come from one table entry, so a parity outside 0 to 4 adds neither and gives "9600,8,1".
QString SessionSerial::settingsText(qint32 baud, qint32 parity, qint32 dataBits, qint32 stopBits)
{
    static const char *const kLetters[] = {"n,", "e,", "o,", "m,", "s,"};
    QString text = QString::number(baud) + QLatin1Char(',');
    if (parity >= 0 && parity <= 4)
        text += QLatin1String(kLetters[parity]);
    return text + QString::number(dataBits) + QLatin1Char(',') + QString::number(stopBits);
}

// Formats seconds as hh:mm:ss: 3725 gives "01:02:05". Negative values count as 0, and whole days
// are dropped, so 86400 gives "00:00:00".
QString SessionSerial::timeRemaining(int seconds)
{
    const int s = qMax(0, seconds) % 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// A code without a name is shown by its number, so 3000 gives "Event: 3000".
QString SessionSerial::GetEventStr(qint16 iEvent)
{
    switch (iEvent) {
    case 1: return QStringLiteral("EV_TX_EMPTY");
    case 2: return QStringLiteral("EV_RX_CHAR");
    case 3: return QStringLiteral("EV_CTS");
    case 4: return QStringLiteral("EV_DSR");
    case 5: return QStringLiteral("EV_CD");
    case 6: return QStringLiteral("EV_RING");
    case 7: return QStringLiteral("EV_EVENT_CHAR");
    case 8: return QStringLiteral("SCOMM_EV_TRIGGER");
    case 1001: return QStringLiteral("EV_BREAK");
    case 1004: return QStringLiteral("EV_FRAME_ERROR");
    case 1006:
    case 1008: return QStringLiteral("EV_OVERRUN_ERROR");
    case 1009: return QStringLiteral("EV_PARITY_ERROR");
    case 1010: return QStringLiteral("EV_TXFULL");
    case 2000: return QStringLiteral("SCOMM_ER_TXFAILED");
    case 2001: return QStringLiteral("SCOMM_ER_RXFAILED");
    default: return QStringLiteral("Event: ") + QString::number(iEvent);
    }
}

// --- opening -------------------------------------------------------------------------------

void SessionSerial::open(const clsSession &s)
{
    SerialControl &com = m_link.COM();
    m_core.stateForWrite().bDropFirstChar = false;
    // A modem has its own sequence; the rest of this method serves the direct lines and the Hayes
    // dial over a plain port.
    if (s.ConnectionMethod == cmModem) {
        openModem(s);
        return;
    }
    com.setPortNumber(s.ComPort);
    com.setLineMode(s.ConnectionMethod == cmRS485 ? SerialControl::LineRs485 : SerialControl::LineRs232);
    // Settings and handshaking are checked before the port is opened, so a refused value raises
    // the control's error and the later steps do not run.
    check(com, com.setSettings(settingsText(s.ComBaud, s.ComParity, s.ComDataBits, s.ComStopBits)));
    check(com, com.setHandshaking(s.ComFlowControl));
    com.setDtr(s.ComDTR);
    com.setRts(s.ComRTS);
    com.setBufferSize(kBufferSize);
    // The number is tested before the port is closed or opened, so a missing one fails without
    // touching the line.
    if (s.ModemHayesDial)
        requireNumber(s.ModemTelephoneNumber);
    // A port still open from an earlier connect is closed first, so that the open below starts
    // afresh.
    if (com.isPortOpen())
        com.setPortOpen(false);
    check(com, com.setPortOpen(true));
    if (!s.ModemHayesDial) {
        // A port that reports itself closed did not open, whatever the control said.
        if (!com.isPortOpen()) {
            // The control may have left no error number; InvalidPortNumber then stands in, so that
            // the error raised still carries a number and a text.
            const int number = com.lastError() ? com.lastError() : int(SerialControl::InvalidPortNumber);
            const QString text = com.lastError() ? com.lastErrorText() : QStringLiteral("The port did not open");
            throw AutomationError(number, text);
        }
        // Without a Hayes dial nothing more is awaited: the session is marked connected, the poll
        // that reads the port starts, and the connected state is applied within this call.
        m_core.session()->bConnected = true;
        m_core.timers().tmrPoll.setEnabled(true);
        m_link.ApplyConnectedState();
        return;
    }
    // An empty text stands for the default: the control's own command, not the one an
    // earlier connect of this window left.
    com.setAnswerCommand(s.ModemHayesAnswer);
    com.setInitCommand(s.ModemHayesInit);
    com.setDialCommand(BuildDialString(s.ModemWaitForDialTone, s.ModemToneDialing, s.ModemTelephoneNumber));
    com.setDialTimeout(100);
    SessionWidgets &ws = m_core.widgets();
    ws.lblModemName->setText(QStringLiteral("Hayes-compatible Modem"));
    ws.lblDialStatus->setText(QStringLiteral("Dialing: ") + com.dialCommand());
    showDialPanel();
    // Dialling starts last, once commands, timeout and panel are set. The connected state is not
    // applied here; it follows when the control reports ModemConnected.
    check(com, com.setDialActive(true));
}

void SessionSerial::openModem(const clsSession &s)
{
    SerialControl &com = m_link.COM();
    SessionWidgets &ws = m_core.widgets();
    if (com.modemCount() == 0)
        throw AutomationError(SerialControl::ModemNotFound,
                              QStringLiteral("No modem is configured. Modems are listed in ") + ModemListPath()
                                  + QStringLiteral(" ([Modem1] with Name= and Device=); then Tools > Refresh Modems."));
    // Valid indexes run from 0 to the count less one: with two modems, 0 and 1 pass, while -1 and
    // 2 are refused. The empty list was ruled out above, so the message names at least one modem.
    if (s.modemIndex < 0 || s.modemIndex >= com.modemCount())
        throw AutomationError(SerialControl::ModemNotFound,
                              QStringLiteral("No modem is selected: choose one of the %1 configured modems.")
                                  .arg(com.modemCount()));
    // A listening session waits for a call and needs no number.
    if (!s.ModemListen)
        requireNumber(s.ModemTelephoneNumber);
    com.setPortNumber(15);
    com.setLineMode(SerialControl::LineModem);
    com.setModemIndex(s.modemIndex);
    check(com, com.setSettings(QStringLiteral(",N,8,1")));
    check(com, com.setHandshaking(0));
    com.setDtr(true);
    com.setRts(true);
    com.setBufferSize(kBufferSize);
    // Listening and calling differ only in number, text and timeout; both then go through
    // setDialActive(true). The number is cleared for listening so that one from an earlier call
    // does not remain.
    if (s.ModemListen) {
        com.setPhoneNumber(QString());
        ws.lblDialStatus->setText(QStringLiteral("Waiting for connection..."));
        com.setDialTimeout(7200);
    } else {
        com.setPhoneNumber(s.ModemTelephoneNumber);
        ws.lblDialStatus->setText(QStringLiteral("Dialing: ") + s.ModemTelephoneNumber);
        com.setDialTimeout(100);
    }
    check(com, com.setHandshaking(0));
    ws.lblModemName->setText(com.modemName());
    showDialPanel();
    // The port must be open before the dial starts. The panel is already showing by then, so its
    // Cancel button is there while the call is being set up.
    check(com, com.setPortOpen(true));
    check(com, com.setDialActive(true));
}

// Left or top 0 where the window is smaller than the panel, else centred; in front.
void SessionSerial::showDialPanel()
{
    QFrame *panel = m_core.widgets().frameDial;
    // HandleCarrierLost() disables the button while it disconnects, so each new dial has to enable
    // it again.
    m_core.widgets().cmdCancelDial->setEnabled(true);
    // A window 800 wide with a panel of 300 puts the left edge at 400 - 150 = 250.
    const int left = m_core.window().width() < panel->width() ? 0 : m_core.window().width() / 2 - panel->width() / 2;
    const int top = m_core.window().height() < panel->height() ? 0 : m_core.window().height() / 2 - panel->height() / 2;
    panel->move(left, top);
    panel->setVisible(true);
    panel->raise();
}

// --- the poll and the control's events -------------------------------------------------------

void SessionSerial::PollSerialPorts()
{
    m_link.pollSerial();
}

void SessionSerial::COM_CommEvent()
{
    SerialControl &com = m_link.COM();
    const int code = com.commEventCode();
    switch (code) {
    case SerialControl::EV_EVENT_CHAR:
        PollSerialPorts();
        break;
    case SerialControl::EV_CD:
        // Only a carrier that has gone, on a call that was up, counts as a loss. The signal coming
        // on, or changing while the call is still being set up, is ignored here.
        if (!com.carrierDetect() && m_core.state().bModemConnected)
            HandleCarrierLost();
        break;
    case SerialControl::SCOMM_ER_RXFAILED:
    case SerialControl::SCOMM_ER_TXFAILED: {
        // The device went away while open: the control closed the port. The window says so
        // and ends the session, so that auto reconnect can bring it back.
        const QString text = QStringLiteral("Error Number: ") + QString::number(com.lastError()) + kCrLf
                             + com.lastErrorText();
        // The error text is put together before the disconnect, which acts on the same control,
        // and is posted only if the window outlives that step.
        const QPointer<QMainWindow> window(&m_core.window());
        sessionStep(m_core, [&] { m_link.CONNECTION_STATE(0); });
        if (window)
            sessionStep(m_core, [&] { m_status.PostError(text); });
        break;
    }
    default:
        break;
    }
}

// Handles the progress of a dial or of listening: failure closes the session, success completes
// the connect that open() began, and a ring only changes the panel's text.
void SessionSerial::COM_ModemEvent(int code, int remainingSeconds)
{
    SerialControl &com = m_link.COM();
    SessionWidgets &ws = m_core.widgets();
    SessionTimers &t = m_core.timers();
    const QPointer<QMainWindow> window(&m_core.window());
    if (code == SerialControl::ModemDialFailed) {
        // Both polls stop and the panel goes before the disconnect, so no tick looks for a carrier
        // on a call that never came up.
        t.tmrPoll.setEnabled(false);
        t.tmrModemPoll.setEnabled(false);
        ws.frameDial->setVisible(false);
        const QString text = QStringLiteral("Unable to connect to number: ") + com.dialCommand() + kCrLf
                             + com.modemFailureText();
        sessionStep(m_core, [&] { m_link.CONNECTION_STATE(0); });
        if (!window)
            return;
        sessionStep(m_core, [&] { m_status.PostError(text); });
    } else if (code == SerialControl::ModemConnected) {
        if (m_core.session())
            m_core.session()->bConnected = true;
        // The state is set to connected before ApplyConnectedState() runs, as is the session's own
        // flag above.
        m_core.stateForWrite().cnConnectionState = 1;
        t.tmrPoll.setEnabled(true);
        t.tmrModemPoll.setEnabled(true);
        ws.frameDial->setVisible(false);
        sessionStep(m_core, [&] { m_link.ApplyConnectedState(); });
        if (!window)
            return;
        // Set last, and only if the window is still there: from now on COM_CommEvent treats a
        // dropped carrier as a lost call.
        m_core.stateForWrite().bModemConnected = true;
    } else if (code == SerialControl::ModemRing) {
        const bool listen = m_core.session() && m_core.session()->ModemListen;
        ws.lblDialStatus->setText(listen ? QStringLiteral("Ring detected...Connecting...")
                                         : QStringLiteral("Ring detected..."));
    }
    // Codes without a branch above also get here, so they still refresh the remaining time.
    if (window)
        ws.lblDialTimeRemaining->setText(timeRemaining(remainingSeconds));
}

// Checks the carrier on each tick, so a loss is noticed even when no EV_CD event tells of it.
void SessionSerial::tmrModemPoll_Timer()
{
    if (!m_link.COM().carrierDetect())
        HandleCarrierLost();
}

// Ends a call whose carrier has gone: the ports are read a last time, the session is disconnected,
// and a listening session is set to wait for the next call by way of tmrModemReListen.
void SessionSerial::HandleCarrierLost()
{
    const QPointer<QMainWindow> window(&m_core.window());
    // What came before the loss (the modem's NO CARRIER among it) is shown now; the closing
    // steps leave nothing for the next call.
    sessionStep(m_core, [&] { PollSerialPorts(); });
    if (!window)
        return;
    SessionWidgets &ws = m_core.widgets();
    ws.lblDialStatus->setText(QStringLiteral("Carrier lost ... disconnecting"));
    ws.cmdCancelDial->setEnabled(false);
    sessionStep(m_core, [&] { m_link.CONNECTION_STATE(0); });
    // The session is looked up anew, because the disconnect may have removed it. A session that
    // placed the call itself stays disconnected.
    if (!window || !m_core.session() || !m_core.session()->ModemListen)
        return;
    ws.lblDialStatus->setText(QStringLiteral("Reinitializing modem..."));
    QFrame *panel = ws.frameDial;
    const int left = m_core.window().width() >= panel->width() ? (m_core.window().width() - panel->width()) / 2 : 0;
    const int top = m_core.window().height() >= panel->height() ? (m_core.window().height() - panel->height()) / 2 : 0;
    panel->move(left, top);
    panel->setVisible(true);
    panel->raise();
    // The reconnect is left to the timer's tick instead of being started from within the handling
    // of the loss.
    m_core.timers().tmrModemReListen.setEnabled(true);
}

void SessionSerial::tmrModemReListen_Timer()
{
    // Switched off first, so one loss leads to one attempt. The session is then tested again,
    // since it may have gone or stopped listening while the timer ran.
    m_core.timers().tmrModemReListen.setEnabled(false);
    if (m_core.session() && m_core.session()->ModemListen)
        sessionStep(m_core, [&] { m_link.CONNECTION_STATE(1); });
}

void SessionSerial::cmdCancelDial_Click()
{
    // Cancelling takes the same way as any other disconnect, whether the modem is dialling or
    // listening.
    sessionStep(m_core, [&] { m_link.CONNECTION_STATE(0); });
}

// --- pass-through mode -----------------------------------------------------------------------

bool SessionSerial::PASS_MODE(qint32 nState)
{
    SessionWindowState &st = m_core.stateForWrite();
    if (nState == 0)
        st.bPassMode = false;
    else if (nState == 1)
        st.bPassMode = true;
    else if (nState == 2)
        st.bPassMode = !st.bPassMode;
    if (nState != -1 && m_core.session()) {
        const clsSession &s = *m_core.session();
        SerialControl &pass = m_link.comPass();
        try {
            if (st.bPassMode) {
                // An open pass-through port is closed before it is set up, so the session's
                // present port number and settings take effect even if the mode was already on.
                if (pass.isPortOpen())
                    pass.setPortOpen(false);
                pass.setPortNumber(s.passComPort);
                check(pass, pass.setSettings(settingsText(s.passComBaud, s.passComParity, s.passComDataBits,
                                                          s.passComStopBits)));
                check(pass, pass.setHandshaking(s.passComFlowControl));
                if (!pass.isPortOpen())
                    check(pass, pass.setPortOpen(true));
            } else if (pass.isPortOpen()) {
                pass.setPortOpen(false);
            }
        } catch (const AutomationError &e) {
            const QString text = QStringLiteral("Error Number: ") + QString::number(e.number()) + kCrLf
                                 + e.description() + kCrLf + QStringLiteral("Pass Mode Failed !");
            const QPointer<QMainWindow> window(&m_core.window());
            sessionStep(m_core, [&] { m_status.PostError(text); });
            // Nothing of the window's state is touched once the message has cost the window; the
            // answer is then simply off.
            if (!window)
                return false;
            // A port that failed to open or close leaves the mode off, so the marks, the picture
            // and the answer below agree.
            st.bPassMode = false;
        }
    }
    setPassMarks(st.bPassMode);
    sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
    return st.bPassMode;
}

// The mode is marked in two places, the window's own popup and the main menu, and both must follow
// the flag.
void SessionSerial::setPassMarks(bool on)
{
    sessionStep(m_core, [&] {
        m_core.widgets().abSession->tool(QStringLiteral("popProperties"), QStringLiteral("pass"))->setChecked(on);
    });
    sessionStep(m_core, [&] {
        documentServices().mainMenu.setChecked(QStringLiteral("popSession"), QStringLiteral("pass"), on);
    });
}

void SessionSerial::PROMPT_PASS_MODE()
{
    frmPassMode dialog(&m_core.window());
    // The dialog is given its session and document number before it is shown; it lives on the
    // stack for the length of the modal run.
    dialog.OpenPassMode(m_core.session(), m_core.document().number());
    ui::execModal(dialog);
}
