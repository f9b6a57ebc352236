#include "session/connection/SessionConnection.h"

#include "documents/DocumentRegistry.h"
#include "documents/modDocuments.h"
#include "documents/modMenu.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/script/ScriptControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/transports/NetworkClient.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/ServiceClient.h"
#include "platform/transports/TcpListener.h"
#include "platform/transports/UdpSocket.h"
#include "platform/ui/Prompts.h"
#include "session/connection/NetworkLink.h"
#include "session/connection/SerialLink.h"
#include "session/connection/ServiceLink.h"
#include "session/connection/TcpServerLink.h"
#include "session/connection/UdpLink.h"
#include "session/connection/clsSSHFingerprintCache.h"
#include "model/ConnectionMethods.h"
#include "model/LogonMethods.h"
#include "model/clsSession.h"
#include "session/core/SessionSteps.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using automation::AutomationError;
using transports::SerialControl;
using transports::ServiceClient;

namespace {

constexpr int kDarkGrey = 0x404040;
constexpr int kLightGrey = 0xC0C0C0;
const QString kCrLf = QStringLiteral("\r\n");

bool isSerialLine(int m) { return methodLink(m) == MethodLink::SerialLine; }

void setBoxColours(QWidget *box, int back, int fore)
{
    QPalette p = box->palette();
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
        p.setColor(role, ui::colorFromValue(back));
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(role, ui::colorFromValue(fore));
    box->setPalette(p);
}

} // namespace

SessionConnection::SessionConnection(SessionCore &core, ReceivePort &receive, SendPort &send, StatusPort &status,
                                     SerialPort &serial)
    : m_core(core)
    , m_receive(receive)
    , m_send(send)
    , m_status(status)
    , m_client(std::make_unique<NetworkClient>())
    , m_service(std::make_unique<ServiceClient>())
    , m_com(std::make_unique<SerialControl>())
    , m_comPass(std::make_unique<SerialControl>())
{
    m_networkLink = std::make_unique<NetworkLink>(*m_client, m_core.state());
    m_serviceLink = std::make_unique<ServiceLink>(*m_service);
    m_udpLink = std::make_unique<UdpLink>();
    m_tcpLink = std::make_unique<TcpServerLink>();
    m_serialLink = std::make_unique<SerialLink>(*m_com, *m_comPass, serial);
    m_links[int(MethodLink::NetworkClient)] = m_networkLink.get();
    m_links[int(MethodLink::Service)] = m_serviceLink.get();
    m_links[int(MethodLink::Udp)] = m_udpLink.get();
    m_links[int(MethodLink::TcpServer)] = m_tcpLink.get();
    m_links[int(MethodLink::SerialLine)] = m_serialLink.get();
    m_links[int(MethodLink::Modem)] = m_serialLink.get();
    tmrHangUpBound.setName(QStringLiteral("tmrHangUpBound"));
    tmrHangUpBound.setInterval(10000);
    connect(&tmrHangUpBound, &clsTimer::Timer, this, [this] {
        tmrHangUpBound.setEnabled(false);
        finishSerialClose();
    });
    connect(m_com.get(), &SerialControl::dialEnded, this, [this] {
        if (m_hangUp)
            finishSerialClose();
    });

    // The terminal view's answers to the host and the keys no hook took go to the session's
    // link, whatever the method, by the road typed keys take (so in order with them, paced
    // as they are), to this session alone; the network client takes the screen size too.
    TerminalViewControl *view = m_core.widgets().TelnetDLX;
    connect(view, &TerminalViewControl::sendData, this, [this](const QByteArray &bytes) {
        sessionStep(m_core, [&] { m_send.TransmitToTransport(bytes, true, false, false); });
    });
    connect(view, &TerminalViewControl::screenSizeChanged, this,
            [this](int rows, int columns) { m_client->setScreenSize(rows, columns); });
    m_client->setScreenSize(view->rows(), view->columns());
    m_dropNotice.setSingleShot(true);
    m_dropNotice.setInterval(250);
    connect(&m_dropNotice, &QTimer::timeout, this, &SessionConnection::showDrops);
    wireEvents();
}

SessionConnection::~SessionConnection()
{
    // The links watch the transports; they go first.
    m_scripted.clear();
    m_networkLink.reset();
    m_serviceLink.reset();
    m_udpLink.reset();
    m_tcpLink.reset();
    m_serialLink.reset();
}

NetworkClient &SessionConnection::networkClient() { return *m_client; }
ServiceClient &SessionConnection::TELNET() { return *m_service; }
SerialControl &SessionConnection::COM() { return *m_com; }
SerialControl &SessionConnection::comPass() { return *m_comPass; }

void SessionConnection::writeToLink(const QByteArray &bytes)
{
    if (!m_core.session())
        return;
    if (SessionLink *link = linkFor(m_core.session()->ConnectionMethod))
        link->write(bytes);
}

void SessionConnection::flushLink(QDeadlineTimer deadline)
{
    SessionLink *link = m_core.session() ? linkFor(m_core.session()->ConnectionMethod) : nullptr;
    if (link)
        link->flush(deadline);
    if (link != m_serialLink.get())
        m_comPass->flush(deadline);
}

SessionLink *SessionConnection::linkFor(int method)
{
    const std::optional<MethodLink> link = methodLink(method);
    return link ? m_links[int(*link)] : nullptr;
}


void SessionConnection::replaceLink(int method, std::unique_ptr<SessionLink> link)
{
    const std::optional<MethodLink> kind = methodLink(method);
    if (!kind || !link)
        return;
    SessionLink *was = m_links[int(*kind)];
    was->disconnect(this);
    for (SessionLink *&slot : m_links) {
        if (slot == was)
            slot = link.get();
    }
    wireLink(*link, *kind);
    m_scripted.push_back(std::move(link));
}

int SessionConnection::TCPServerSocketState() const
{
    return m_tcpLink->clientState();
}

transports::UdpSocket *SessionConnection::udpSocket() const
{
    return m_udpLink->socket();
}

transports::TcpListener *SessionConnection::tcpListener() const
{
    return m_tcpLink->listener();
}

LinkOrigin SessionConnection::currentOrigin(bool passedData) const
{
    LinkOrigin origin;
    if (m_core.session()) {
        if (const std::optional<MethodLink> link = methodLink(m_core.session()->ConnectionMethod))
            origin = m_links[int(*link)]->origin();
    }
    origin.source = passedData ? LinkOrigin::PassThrough : LinkOrigin::Main;
    return origin;
}

const clsSession &SessionConnection::session() const
{
    if (!m_core.session())
        automation::raiseError(automation::Errors::ObjectVariableNotSet);
    return *m_core.session();
}

// --- the entry point ---------------------------------------------------------------------

qint32 SessionConnection::CONNECTION_STATE(qint32 request)
{
    const QPointer<QMainWindow> window(&m_core.window());
    SessionWindowState &st = m_core.stateForWrite();
    try {
        const clsSession &s = session();
        // Preamble.
        m_core.widgets().TelnetDLX->setCursorHeight(s.TerminalCursorHeight);
        m_client->setTelnetNegotiation(1, 4);
        m_client->setTelnetNegotiation(3, 4);
        st.bNewLineTracking = true;
        sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });

        // Disconnect preparation.
        if (request == 0 || (request == 5 && st.cnConnectionState == 1)) {
            if (st.cnConnectionState == 1) {
                if (st.PostProcessingScriptHost && st.bHasHostDisconnected)
                    sessionStep(m_core, [&] { runEntryPoint(m_core, QStringLiteral("Host_Disconnected")); });
                clsTimer &reconnect = m_core.timers().tmrAutoReconnect;
                if (reconnect.Enabled()) {
                    reconnect.setEnabled(false);
                    reconnect.setEnabled(true);
                }
            }
            // The send path hands the command's parts to the transport in one pass, and
            // every transport sends what it holds before it closes.
            if (s.bSendDisconnectCMD)
                m_send.SendDataInOnePass(s.sDisconnectCommand);
            if (!window)
                return 0;
        }

        // The new state.
        switch (request) {
        case 0:
            st.cnConnectionState = 0;
            break;
        case 1:
            if (st.cnConnectionState == 1)
                return 1;
            st.cnConnectionState = 1;
            break;
        case 4:
            st.cnConnectionState = 4;
            break;
        case 5:
            if (st.cnConnectionState == 1)
                st.cnConnectionState = 0;
            else if (st.cnConnectionState == 0)
                st.cnConnectionState = 1;
            break;
        default:
            break;
        }

        // Acting on it.
        if (request != 3) {
            // A connection that is up again says so once its connect has completed.
            linkNoLongerUp();
            if (st.cnConnectionState == 0) {
                closeTransport(s);
            } else if (st.cnConnectionState == 1) {
                m_hangUp = 0; // a connect supersedes a hang-up still pending
                tmrHangUpBound.setEnabled(false);
                sessionStep(m_core, [&] { m_status.CloseError(); });
                // The login prompt's connect goes on with the connect that asked for it.
                if (!st.bLoginPromptConnect)
                    m_keyAcceptedOnce.reset();
                if (!openTransport(session()))
                    return 0;
                if (!window)
                    return 0;
                const clsSession &now = session();
                if (isSerialLine(now.ConnectionMethod) && !now.ModemHayesDial)
                    applyColours(true);
                stopTransmission();
            }
        }
        if (!window)
            return 0;
        refresh();
        m_send.connectionChanged();
        return st.cnConnectionState;
    } catch (const AutomationError &e) {
        if (!window)
            return 0;
        return errorPath(e.number(), e.description());
    } catch (const std::exception &e) {
        if (!window)
            return 0;
        return errorPath(automation::Errors::InvalidProcedureCall, QString::fromLocal8Bit(e.what()));
    }
}

void SessionConnection::refresh()
{
    SessionWindowState &st = m_core.stateForWrite();
    const clsSession &s = session();
    UpdateConnectionMenu(st.cnConnectionState, s.autoReconnect ? -1 : 0);
    CommandBar &bar = *m_core.widgets().abSession;
    bar.tool(QStringLiteral("popConnection"), QStringLiteral("autoreconnect"))->setChecked(s.autoReconnect);
    if (st.cnConnectionState == 0)
        setLook(QStringLiteral("disconnect"), true, false);
    else if (st.cnConnectionState == 1)
        setLook(QStringLiteral("connect"), false, false);
    // The login prompt's own reconnect keeps the count of its tries.
    if (!st.bLoginPromptConnect)
        setAttempts(QStringLiteral("0"));
    m_core.timers().tmrAutoReconnect.setEnabled(s.autoReconnect);
    sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
}

void SessionConnection::setAttempts(const QString &count)
{
    m_core.timers().tmrPromptLogin.setTag(automation::Variant(count));
}

// --- opening -----------------------------------------------------------------------------

bool SessionConnection::openTransport(const clsSession &s)
{
    SessionWindowState &st = m_core.stateForWrite();
    const int method = s.ConnectionMethod;
    const ConnectionMethodRow *row = connectionMethod(method);
    if (!row)
        throw AutomationError(automation::Errors::InvalidProcedureCall,
                              QStringLiteral("Unknown connection method ") + QString::number(method));
    SessionLink *link = m_links[int(row->link)];
    // The links count drops from the open on.
    m_droppedBefore = 0;
    m_dropStretch = false;
    if (row->serial) {
        link->open(s);
        return true;
    }
    st.bDropFirstChar = row->statusByte;
    const QPointer<QMainWindow> window(&m_core.window());
    m_opening = true;
    try {
        link->open(s);
    } catch (...) {
        if (window)
            m_opening = false;
        throw;
    }
    if (window)
        m_opening = false;
    // Completion: a window that began closing meanwhile ends the call here.
    if (!window || st.bClosing)
        return false;
    m_core.session()->bConnected = true;
    if (row->upAtOnce)
        ApplyConnectedState();
    return true;
}

void SessionConnection::stopTransmission()
{
    SessionWindowState &st = m_core.stateForWrite();
    m_send.dropBacklog();
    if (!st.TransmissionTimer)
        return;
    st.TransmissionTimer->setEnabled(false);
    st.TransmissionTimer->setTag(automation::Variant(QString()));
}

// --- closing -----------------------------------------------------------------------------

// Every close of a link, whoever asks for it, runs here: the link of the kind is closed
// (a link closes what is open, or the connect under way, and nothing else), and the
// session's bConnected follows it. The terminal control's connection leaves bConnected as it
// was; a serial port says whether it is still open, and one that stays open is raised as a
// failure, so that a disconnect reports it (the disconnected state's own steps note it in
// the debug log and go on).
void SessionConnection::closeLink(MethodLink kind)
{
    SessionLink &link = *m_links[int(kind)];
    link.close();
    const SessionRef s = m_core.session();
    switch (kind) {
    case MethodLink::NetworkClient:
        m_core.stateForWrite().bPseudoTerminalLink = false;
        break;
    case MethodLink::Service:
        m_core.stateForWrite().bPseudoTerminalLink = false;
        if (s)
            s->bConnected = false;
        break;
    case MethodLink::Udp:
    case MethodLink::TcpServer:
        if (s)
            s->bConnected = false;
        break;
    case MethodLink::SerialLine:
    case MethodLink::Modem:
        if (s)
            s->bConnected = link.isOpen();
        if (link.isOpen())
            throw AutomationError(SerialControl::DeviceError, QStringLiteral("The serial port did not close."));
        break;
    }
}

// The closing steps of a disconnect. A modem (or a line dialled with Hayes commands) is hung
// up first; a link that is down as soon as it closes takes the disconnected state at once.
void SessionConnection::closeTransport(const clsSession &s)
{
    SessionWindowState &st = m_core.stateForWrite();
    st.cnConnectionState = 0;
    st.bModemConnected = false;
    stopTransmission();
    const ConnectionMethodRow *row = connectionMethod(s.ConnectionMethod);
    if (row && (row->link == MethodLink::Modem || (row->link == MethodLink::SerialLine && s.ModemHayesDial))) {
        hangUpSerial(s);
        if (m_hangUp)
            return; // the remaining steps follow when the modem has let the line go
    } else if (row) {
        closeLink(row->link);
        if (row->upAtOnce)
            applyDisconnectedState(false);
    }
    applyColours(false);
    st.bAutoLogonDone = false;
}

// The modem lets the line go: the dial panel says so, the polls stop, a dial or a call is
// ended with the port still open (a modem that ignores DTR, or a device without the line,
// hangs up only when told). A hang-up that takes time finishes in finishSerialClose() when
// the control says it is over, or when the bound runs out; then the port closes.
void SessionConnection::hangUpSerial(const clsSession &)
{
    SessionWidgets &ws = m_core.widgets();
    ws.lblDialStatus->setText(QStringLiteral("Disconnecting"));
    ws.cmdCancelDial->setEnabled(false);
    m_core.timers().tmrPoll.setEnabled(false);
    m_core.timers().tmrModemPoll.setEnabled(false);
    ws.frameDial->setVisible(false);
    // A run still going is stopped first: its cancel is the last thing to go out before the
    // escape's quiet time.
    if (m_com->transferBusy())
        m_com->setTransferBusy(false);
    m_com->setDialActive(false);
    m_hangUp = 0;
    if (m_com->dialActive()) {
        m_hangUp = ++m_hangUpCount;
        // The control bounds every step of its own; this bound is the window's, past them.
        tmrHangUpBound.setEnabled(false);
        tmrHangUpBound.setInterval(m_com->hangUpTimeLimit() + 1000);
        tmrHangUpBound.setEnabled(true);
        return;
    }
    finishSerialClose();
}

bool SessionConnection::hangUpPending() const
{
    return m_hangUp != 0;
}

// The serial and modem methods share the serial link. A hang-up that ended at once is part
// of its disconnect, which reports a port that stays open; one that waited reports it through
// the disconnect's error path itself, and ends its closing steps whatever the port did.
void SessionConnection::finishSerialClose()
{
    const bool pending = m_hangUp != 0;
    m_hangUp = 0;
    tmrHangUpBound.setEnabled(false);
    if (!pending) {
        closeLink(MethodLink::SerialLine);
        statusAfterClose(false);
        return;
    }
    try {
        closeLink(MethodLink::SerialLine);
    } catch (const AutomationError &e) {
        errorPath(e.number(), e.description());
    }
    // The closing steps left when the hang-up began.
    sessionStep(m_core, [&] { applyColours(false); });
    m_core.stateForWrite().bAutoLogonDone = false;
    const bool unanswered = m_com->hangUpUnanswered();
    const QPointer<SessionConnection> self(this);
    emit hangUpEnded();
    if (!self || closing())
        return;
    statusAfterClose(unanswered);
    // A call the modem never said had ended is not left behind unsaid.
    if (unanswered)
        sessionStep(m_core, [&] { m_status.PostError(m_com->modemFailureText() + QStringLiteral(".")); });
}

// The port has closed: the status bar no longer shows the session's connection summary as
// if the line were up; a hang-up the modem never answered says there that a call may still
// be up.
void SessionConnection::statusAfterClose(bool unanswered)
{
    if (closing())
        return;
    if (unanswered) {
        showStatus(m_com->modemFailureText());
        return;
    }
    const SessionRef s = m_core.session();
    if (s && statusMessage() == BuildSessionCaption(*s))
        SetStatusMessage(m_statusShown, false);
}

// --- the error path ----------------------------------------------------------------------

SessionConnection::ErrorReport SessionConnection::errorReport(int method, int number, const QString &description,
                                                              int logonMethod, int attempts, int comPort)
{
    const QString n = QString::number(number);
    ErrorReport r;
    r.text = QStringLiteral("Connection Error: ") + n + kCrLf + description;
    if (isSerialLine(method)) {
        r.text = number == SerialControl::PortInUse
                     ? QStringLiteral("Unable to connect to COM Port ") + QString::number(comPort) + kCrLf
                           + QStringLiteral("Com Port is already in use!")
                     : QStringLiteral("Error Number: ") + n + kCrLf + description;
    } else if (isSshMethod(method)) {
        if (number == 30002) {
            if (logonPromptsAgain(logonMethod) && attempts < 3) {
                r.kind = ErrorReport::LoginPrompt;
                r.text.clear();
                r.enablePromptLogin = true;
            } else {
                r.resetCounter = true;
            }
        } else if (number == 30016) {
            r.kind = ErrorReport::AuthenticationBox;
            r.text = QStringLiteral("Invalid Authentication Credentials: ") + n + kCrLf + description;
            r.resetCounter = true;
            r.enablePromptLogin = true;
        } else if (number == 30024) {
            r.text = QStringLiteral("Connection Error: ") + n + kCrLf
                     + QStringLiteral("You may have an invalid private key and/or passphrase.") + kCrLf + description;
        }
    }
    return r;
}

qint32 SessionConnection::errorPath(int number, const QString &description)
{
    SessionWindowState &st = m_core.stateForWrite();
    const SessionRef s = m_core.session();
    sessionStep(m_core, [&] {
        const int attempts = int(automation::leadingNumber(automation::CStr(m_core.timers().tmrPromptLogin.Tag())));
        const ErrorReport r = errorReport(s ? int(s->ConnectionMethod) : int(cmTelnet), number, description,
                                          s ? s->SSHAuthenticationMethod : 0, attempts, s ? s->ComPort : 0);
        if (r.kind == ErrorReport::Panel)
            sessionStep(m_core, [&] { m_status.PostError(r.text); });
        else if (r.kind == ErrorReport::AuthenticationBox)
            ui::prompts().msgBox(r.text, ui::vbCritical, QStringLiteral("Authentication Failed"));
        if (closing())
            return;
        if (r.resetCounter)
            setAttempts(QStringLiteral("0"));
        if (r.enablePromptLogin)
            m_core.timers().tmrPromptLogin.setEnabled(true);
    });
    st.cnConnectionState = 0;
    const bool autoReconnect = s && s->autoReconnect;
    sessionStep(m_core, [&] { UpdateConnectionMenu(0, autoReconnect ? -1 : 0); });
    sessionStep(m_core, [&] { setLook(QStringLiteral("disconnect"), true, false); });
    sessionStep(m_core, [&] {
        m_core.widgets().abSession->tool(QStringLiteral("popConnection"), QStringLiteral("autoreconnect"))
            ->setChecked(autoReconnect);
    });
    sessionStep(m_core, [&] { applyColours(false); });
    linkNoLongerUp();
    m_send.connectionChanged();
    return 0;
}

// --- connected and disconnected states ---------------------------------------------------

void SessionConnection::ApplyConnectedState()
{
    SessionWindowState &st = m_core.stateForWrite();
    if (st.bClosing)
        return;
    sessionStep(m_core, [&] { m_status.CloseError(); });
    sessionStep(m_core, [&] { applyConnectedLook(); });
    if (st.cnConnectionState != 1 || !m_core.session())
        return;
    m_up = true;
    m_send.connectionChanged();
    sessionStep(m_core, [&] { replaceStatus(*m_core.session()); });
    const QPointer<QMainWindow> window(&m_core.window());
    // A new connection takes up again what the script's errors turned off.
    st.scriptHealth.takeUpAgain();
    if (st.bHasHostConnected && st.PostProcessingScriptHost)
        sessionStep(m_core, [&] { runEntryPoint(m_core, QStringLiteral("Host_Connected")); });
    if (!window || !m_core.session())
        return;
    const clsSession &s = *m_core.session();
    if (typedLogon(s.SSHAuthenticationMethod)) {
        if (!s.bAutoLogonWaitForPrompt) {
            m_core.timers().tmrAutoLogon.setTag(automation::Variant(QStringLiteral("username")));
            m_core.timers().tmrAutoLogon.setEnabled(true);
        }
    } else {
        m_core.timers().tmrAutoSendCommands.setEnabled(true);
    }
}

void SessionConnection::ApplyDisconnectedState()
{
    applyDisconnectedState(true);
}

// closeTheLink: false where the closing steps closed it already.
void SessionConnection::applyDisconnectedState(bool closeTheLink)
{
    SessionWindowState &st = m_core.stateForWrite();
    if (st.bClosing || !m_core.session())
        return;
    const QPointer<QMainWindow> window(&m_core.window());
    // A connect that failed while the state is still 1 sends the disconnect command, and
    // then (unlike leaving the window connecting for ever) takes the window down as well.
    if (st.cnConnectionState == 1 && m_core.session()->bSendDisconnectCMD) {
        const QString command = m_core.session()->sDisconnectCommand;
        sessionStep(m_core, [&] { m_send.SendDataInOnePass(command); });
        if (!window || st.bClosing || !m_core.session())
            return;
    }
    st.cnConnectionState = 0;
    linkNoLongerUp();
    const clsSession &s = *m_core.session();
    sessionStep(m_core, [&] { UpdateConnectionMenu(0, s.autoReconnect ? -1 : 0); });
    sessionStep(m_core, [&] {
        m_core.widgets().abSession->tool(QStringLiteral("popConnection"), QStringLiteral("autoreconnect"))
            ->setChecked(s.autoReconnect);
    });
    if (const std::optional<MethodLink> link = methodLink(s.ConnectionMethod); link && closeTheLink)
        sessionStep(m_core, [&] { closeLink(*link); });
    sessionStep(m_core, [&] { applyDisconnectedLook(); });
    st.bAutoLogonDone = false;
    sessionStep(m_core, [&] { m_core.widgets().abSession->repaint(); });
    sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
    m_send.connectionChanged();
}

// --- looks -------------------------------------------------------------------------------

void SessionConnection::applyConnectedLook()
{
    setLook(QStringLiteral("connect"), false, true);
}

void SessionConnection::applyConnectingLook()
{
    setLook(QStringLiteral("reconnect"), false, false);
    applyColours(false);
}

void SessionConnection::applyDisconnectedLook()
{
    setLook(QStringLiteral("disconnect"), true, false);
    applyColours(false);
}

// The toolbar's connection button takes the picture of a popConnection entry; popMain
// offers connect or disconnect. withColours: the connected colours as well.
void SessionConnection::setLook(const QString &pictureFrom, bool connectShown, bool withColours)
{
    CommandBar &bar = *m_core.widgets().abSession;
    const QIcon picture = bar.tool(QStringLiteral("popConnection"), pictureFrom)->picture(0);
    CommandTool *button = bar.tool(QStringLiteral("tbS"), QStringLiteral("connection"));
    button->setPicture(0, picture);
    button->setPicture(2, picture);
    bar.tool(QStringLiteral("popMain"), QStringLiteral("connect"))->setVisible(connectShown);
    bar.tool(QStringLiteral("popMain"), QStringLiteral("disconnect"))->setVisible(!connectShown);
    if (withColours)
        applyColours(true);
}

void SessionConnection::applyColours(bool connected)
{
    int back = kDarkGrey;
    int fore = kLightGrey;
    if (connected) {
        const clsSession &s = session();
        back = s.lBackgroundColor;
        fore = s.lForegroundColor;
    }
    SessionWidgets &ws = m_core.widgets();
    ws.RT->setColor(LineViewControl::WindowColor, back);
    ws.RT->setColor(LineViewControl::TextColor, fore);
    setBoxColours(ws.cbCMD, back, fore);
    for (QLineEdit *box : ws.commandWrapper)
        setBoxColours(box, back, fore);
    ws.TelnetDLX->setBackColor(ui::colorFromValue(back));
    ws.TelnetDLX->setForeColor(ui::colorFromValue(fore));
}

// --- what the transports report ----------------------------------------------------------

namespace {

// The steps of the received-text preparation; each source runs its own row on what its
// link handed over (the links keep their bytes while paused).
enum class Step { TakeBuffer, NullFilter, Empty, Polled, FirstChar, ReversedLineEnds, Forward, HandOn };

const QList<Step> &rowOf(SessionConnection::ReceiveSource source)
{
    using S = Step;
    using R = SessionConnection::ReceiveSource;
    static const QList<Step> terminal = {S::NullFilter, S::Empty, S::Polled, S::FirstChar, S::ReversedLineEnds,
                                         S::HandOn};
    static const QList<Step> service = {S::FirstChar, S::NullFilter, S::ReversedLineEnds, S::HandOn};
    static const QList<Step> polled = {S::TakeBuffer, S::NullFilter, S::Empty, S::FirstChar, S::ReversedLineEnds,
                                       S::HandOn};
    static const QList<Step> socket = {S::NullFilter, S::Empty, S::Polled, S::ReversedLineEnds, S::HandOn};
    static const QList<Step> serialMain = {S::NullFilter, S::Empty, S::ReversedLineEnds, S::HandOn};
    static const QList<Step> serialPass = {S::Empty, S::Forward, S::HandOn};
    switch (source) {
    case R::TerminalControl: return terminal;
    case R::ServiceClient: return service;
    case R::PolledBuffer: return polled;
    case R::Socket: return socket;
    case R::SerialMain: return serialMain;
    case R::SerialPass: break;
    }
    return serialPass;
}

const QString kHostKeyTitle = QStringLiteral("Unknown Host Key/Fingerprint");
const QString kChangedHostKeyTitle = QStringLiteral("WARNING: Host Key/Fingerprint Changed");

} // namespace

void SessionConnection::wireEvents()
{
    wireLink(*m_networkLink, MethodLink::NetworkClient);
    connect(m_networkLink.get(), &NetworkLink::hostKeyQuestion, this, &SessionConnection::TelnetDLX_HostKey);
    wireLink(*m_serviceLink, MethodLink::Service);
    wireLink(*m_udpLink, MethodLink::Udp);
    wireLink(*m_tcpLink, MethodLink::TcpServer);
    wireLink(*m_serialLink, MethodLink::SerialLine);
    // The serial ports signal no arrivals: the window's poll timer reads them.
    connect(&m_core.timers().tmrPoll, &clsTimer::Timer, m_serialLink.get(), &SerialLink::poll);
    m_serialLink->setPolled([this] { return m_core.timers().tmrPoll.Enabled(); });
    connect(&m_core.timers().tmrProcessData, &clsTimer::Timer, this, &SessionConnection::tmrProcessData_Timer);
}

// Each kind of link hands its bytes to its own row of the preparation and reports its
// outcome to its own handlers. The links keep what arrives while no session is bound,
// while received data is being handled (a box it opened waits for the user) and while
// incoming data is paused.
void SessionConnection::wireLink(SessionLink &link, MethodLink kind)
{
    const auto prepareAs = [this](ReceiveSource source) {
        return [this, source](const QByteArray &bytes, const LinkOrigin &origin) {
            prepareReceived(source, bytes, origin);
        };
    };
    const bool serial = kind == MethodLink::SerialLine || kind == MethodLink::Modem;
    // A flood's drops go to the status bar, at most a few times a second.
    connect(&link, &SessionLink::dropped, this, [this, serial](qint64 total) { linkDropped(total, serial); });
    connect(&link, &SessionLink::received, this, [this, &link] { arrivalsTaken(link); });
    link.setHold([this] {
        return !m_core.session() || m_core.state().bPauseIncomingData || handlingReceived();
    });
    switch (kind) {
    case MethodLink::NetworkClient:
        connect(&link, &SessionLink::opened, this, [this] { TelnetDLX_ConnectCompleted(0, QString()); });
        connect(&link, &SessionLink::failed, this, &SessionConnection::TelnetDLX_ConnectCompleted);
        connect(&link, &SessionLink::ended, this, &SessionConnection::TelnetDLX_Disconnected);
        connect(&link, &SessionLink::stateChanged, this, [this] { TelnetDLX_StateChanged(); });
        connect(&link, &SessionLink::received, this, prepareAs(ReceiveSource::TerminalControl));
        break;
    case MethodLink::Service:
        connect(&link, &SessionLink::stateChanged, this, [this] { TELNET_StateChanged(); });
        connect(&link, &SessionLink::received, this, prepareAs(ReceiveSource::ServiceClient));
        connect(&link, &SessionLink::failed, this, &SessionConnection::TELNET_Error);
        break;
    case MethodLink::Udp:
        connect(&link, &SessionLink::received, this, prepareAs(ReceiveSource::Socket));
        break;
    case MethodLink::TcpServer:
        connect(&link, &SessionLink::received, this, prepareAs(ReceiveSource::Socket));
        connect(&link, &SessionLink::stateChanged, this, [this] { TCPServerSocket_Changed(); });
        break;
    case MethodLink::SerialLine:
    case MethodLink::Modem:
        connect(&link, &SessionLink::received, this, [this](const QByteArray &bytes, const LinkOrigin &origin) {
            prepareReceived(origin.source == LinkOrigin::PassThrough ? ReceiveSource::SerialPass
                                                                     : ReceiveSource::SerialMain,
                            bytes, origin);
        });
        break;
    }
}

void SessionConnection::linkDropped(qint64 total, bool serial)
{
    if (total < m_droppedBefore)
        m_droppedBefore = 0;
    if (!m_dropStretch) {
        m_dropStretch = true;
        m_dropCause = dropCause(serial);
    }
    m_dropped = total - m_droppedBefore;
    m_droppedBytes = serial;
    if (!m_dropNotice.isActive())
        m_dropNotice.start();
}

// Connected before the preparation's own handler: arrivals are being taken. A stretch of
// drops ends once what waited is taken (for drops while arrivals were taken all along, once
// nothing waits), and its line stays; a later stretch that dropped nothing clears it.
void SessionConnection::arrivalsTaken(SessionLink &link)
{
    const bool afterHold = link.heldSinceAsked();
    if (m_dropStretch) {
        if (afterHold || !link.hasWaitingData()) {
            m_dropStretch = false;
            m_droppedBefore += m_dropped;
            if (m_dropNotice.isActive()) {
                m_dropNotice.stop();
                showDrops();
            }
        }
        return;
    }
    if (!afterHold || m_dropShown.isEmpty())
        return;
    if (statusMessage() == m_dropShown && m_core.session()) {
        const bool active = m_core.document().number() == DocumentRegistry.CurrentDocID;
        SetStatusMessage(active ? BuildSessionCaption(*m_core.session()) : QString(), false);
    }
    if (m_statusShown == m_dropShown)
        m_statusShown.clear();
    m_dropShown.clear();
}

QString SessionConnection::dropCause(bool serial) const
{
    if (m_core.state().bPauseIncomingData)
        return QStringLiteral(" while incoming data was paused");
    if (m_receive.handlingReceivedData())
        return QStringLiteral(" while a box was open");
    if (serial && !m_core.timers().tmrPoll.Enabled())
        return QStringLiteral(" while a file-transfer dialog was open");
    return QStringLiteral(" (they came faster than they could be taken)");
}

void SessionConnection::showDrops()
{
    showStatus(QString::number(m_dropped)
               + (m_droppedBytes ? QStringLiteral(" received bytes dropped") : QStringLiteral(" received datagrams dropped"))
               + m_dropCause);
    m_dropShown = m_statusShown;
}

bool SessionConnection::closing() const
{
    return m_core.state().bClosing;
}

QByteArray SessionConnection::fixReversedLineEnds(const QByteArray &text)
{
    QByteArray out = text;
    for (qsizetype i = out.indexOf("\n\r"); i >= 0; i = out.indexOf("\n\r", i + 2)) {
        out[i] = '\r';
        out[i + 1] = '\n';
    }
    return out;
}

void SessionConnection::prepareReceived(ReceiveSource source, QByteArray text, const LinkOrigin &origin)
{
    const SessionRef session = m_core.session();
    if (!session)
        return;
    const clsSession &s = *session;
    SessionWindowState &st = m_core.stateForWrite();
    for (Step step : rowOf(source)) {
        switch (step) {
        case Step::TakeBuffer:
            text = std::exchange(st.sPolledReceiveBuffer, QByteArray());
            break;
        case Step::NullFilter:
            if (s.FilterNullBytes)
                text.removeIf([](char c) { return c == '\0'; });
            break;
        case Step::Empty:
            if (text.isEmpty())
                return;
            break;
        case Step::Polled:
            if (s.bPolledDataReceiveMode) {
                st.sPolledReceiveBuffer += text;
                return;
            }
            break;
        case Step::FirstChar:
            if (st.bDropFirstChar) {
                st.bDropFirstChar = false;
                text.remove(0, 1);
            }
            break;
        case Step::ReversedLineEnds:
            if (s.bFixReversedCRLF)
                text = fixReversedLineEnds(text);
            break;
        case Step::Forward:
            if (SessionLink *serial = m_links[int(MethodLink::SerialLine)]; serial->isOpen())
                serial->write(text);
            break;
        case Step::HandOn:
            sessionStep(m_core, [&] { m_receive.ReceiveData(text, origin); });
            return;
        }
    }
}

bool SessionConnection::handlingReceived()
{
    if (!m_receive.handlingReceivedData())
        return false;
    m_heldWhileHandling = true;
    return true;
}

void SessionConnection::receivedDataHandled()
{
    // Read on a turn of its own: the handling that ended may lie below a link's own
    // handler, and what waits is handed over one arrival at a time.
    if (std::exchange(m_heldWhileHandling, false))
        QTimer::singleShot(0, this, &SessionConnection::readWaitingData);
}

void SessionConnection::readWaitingData()
{
    if (!m_core.session())
        return;
    if (SessionLink *link = linkFor(m_core.session()->ConnectionMethod))
        link->resume();
}

// --- the terminal control ------------------------------------------------------------------

SessionConnection::ErrorReport SessionConnection::completionReport(int method, int code, const QString &text,
                                                                   int logonMethod, int attempts)
{
    ErrorReport r;
    r.text = QStringLiteral("Error Number: ") + QString::number(code) + kCrLf + text;
    if (!isSshMethod(method) || !logonPromptsAgain(logonMethod))
        return r;
    if (code == 30002 && attempts < 3) {
        r.kind = ErrorReport::LoginPrompt;
        r.text.clear();
        r.enablePromptLogin = true;
    } else if (code == 30016) {
        r.kind = ErrorReport::AuthenticationBox;
        r.title = QStringLiteral("Authentication Failed (") + QString::number(code) + QLatin1Char(')');
        r.text = QStringLiteral("Invalid Authentication Credentials!") + kCrLf + kCrLf + text;
        r.resetCounter = true;
        r.enablePromptLogin = true;
    }
    return r;
}

void SessionConnection::TelnetDLX_ConnectCompleted(int code, const QString &text)
{
    if (closing())
        return;
    if (code == 0) {
        m_core.stateForWrite().bPseudoTerminalLink = m_client->hasPseudoTerminal();
        ApplyConnectedState();
        return;
    }
    if (m_core.state().cnConnectionState != 1 || !m_core.session())
        return;
    const QPointer<QMainWindow> window(&m_core.window());
    ApplyDisconnectedState();
    if (!window || !m_core.session())
        return;
    const clsSession &s = *m_core.session();
    const int attempts = int(automation::leadingNumber(automation::CStr(m_core.timers().tmrPromptLogin.Tag())));
    const ErrorReport r = completionReport(s.ConnectionMethod, code, text, s.SSHAuthenticationMethod, attempts);
    if (r.kind == ErrorReport::Panel)
        sessionStep(m_core, [&] { m_status.PostError(r.text); });
    else if (r.kind == ErrorReport::AuthenticationBox)
        ui::prompts().msgBox(r.text, ui::vbCritical, r.title);
    // The box waited: a window that began closing meanwhile asks for nothing more.
    if (!window || closing())
        return;
    if (r.resetCounter)
        setAttempts(QStringLiteral("0"));
    if (r.enablePromptLogin)
        m_core.timers().tmrPromptLogin.setEnabled(true);
}

void SessionConnection::TelnetDLX_Disconnected()
{
    if (closing())
        return;
    const QPointer<QMainWindow> window(&m_core.window());
    const QString host = m_client->hostName();
    sessionStep(m_core, [&] { CONNECTION_STATE(0); });
    // The far end closed the connection: the status bar says so (an error shows its panel).
    if (window && !closing())
        showStatus(QStringLiteral("Connection closed by ") + host);
}

void SessionConnection::showStatus(const QString &text)
{
    const QString name = m_core.document().sessionName();
    m_statusShown = name.isEmpty() ? text : name + QStringLiteral(": ") + text;
    SetStatusMessage(m_statusShown, false);
}

// What showStatus said of the connection before (why it is down) holds until a new one is
// up: then the active window's status bar shows its session's summary in place of that line
// or of nothing (a message of something else, an error say, stays); another window's line
// that the bar still shows goes. A connect that fails leaves it.
void SessionConnection::replaceStatus(const clsSession &s)
{
    const QString shown = std::exchange(m_statusShown, QString());
    const QString now = statusMessage();
    const bool ours = now.isEmpty() || (!shown.isEmpty() && now == shown);
    if (m_core.document().number() == DocumentRegistry.CurrentDocID) {
        if (ours)
            SetStatusMessage(BuildSessionCaption(s), false);
    } else if (!shown.isEmpty() && now == shown) {
        SetStatusMessage(QString(), false);
    }
}

void SessionConnection::linkNoLongerUp()
{
    m_up = false;
    const SessionRef s = m_core.session();
    if (s && m_core.document().number() == DocumentRegistry.CurrentDocID && statusMessage() == BuildSessionCaption(*s))
        SetStatusMessage(m_statusShown, false);
}

bool SessionConnection::linkUp() const
{
    return m_up && m_core.state().cnConnectionState == 1;
}

void SessionConnection::ShowConnectionStatus()
{
    const SessionRef s = m_core.session();
    if (!s)
        return;
    SetStatusMessage(linkUp() ? BuildSessionCaption(*s) : m_statusShown, false);
}

void SessionConnection::TelnetDLX_StateChanged()
{
    if (closing() || m_client->state() != NetworkClient::Connecting)
        return;
    sessionStep(m_core, [&] { m_status.CloseError(); });
    sessionStep(m_core, [&] { applyConnectingLook(); });
}

clsSSHFingerprintCache &SessionConnection::objFingerprintCache()
{
    if (!m_fingerprints)
        m_fingerprints = std::make_unique<clsSSHFingerprintCache>();
    return *m_fingerprints;
}

QString SessionConnection::hostKeyQuestion(const QString &fingerprint)
{
    const QStringList lines = {
        QStringLiteral("The server's host key/fingerprint has not previously been cached by Zelmor.  There is no "
                       "gurantee that the server is the computer you may think it is."),
        QString(),
        QStringLiteral("The server's host key/fingerprint is:"),
        fingerprint,
        QString(),
        QStringLiteral("Do you want to connect and automatically allow connections to this host key/fingerprint in "
                       "future connections?"),
        QString(),
        QString(71, QLatin1Char('-')),
        QString(),
        QStringLiteral("Click [YES] if you trust this host and want to remember this server's host key/fingerprint "
                       "and not be prompted in future connection attempts."),
        QString(),
        QStringLiteral("Click [NO] if you want to connect to this host just this time but not store the server's "
                       "host key/fingerprint for future connections."),
        QString(),
        QStringLiteral("Click [CANCEL] if you do not trust this host and want to adandon this connection."),
    };
    return lines.join(kCrLf);
}

QString SessionConnection::changedHostKeyQuestion(const QString &host, const QStringList &stored,
                                                  const QString &offered)
{
    QStringList lines = {
        QStringLiteral("WARNING: the host key/fingerprint of ") + host.trimmed()
            + QStringLiteral(" is not the one cached by Zelmor. Someone may be intercepting this connection, "
                             "or the server's host key may have been replaced."),
        QString(),
        QStringLiteral("The host key/fingerprint cached for this server is:"),
    };
    for (const QString &fingerprint : stored)
        lines.append(clsSSHFingerprintCache::displayForm(fingerprint));
    lines += {
        QString(),
        QStringLiteral("The host key/fingerprint the server offers now is:"),
        clsSSHFingerprintCache::displayForm(offered),
        QString(),
        QStringLiteral("Compare it with the key the server's administrator gives you (ssh-keygen -lf on the "
                       "server's public host key file) before you trust it."),
        QString(),
        QString(71, QLatin1Char('-')),
        QString(),
        QStringLiteral("Click [YES] if you know why the key changed and want to replace the cached host "
                       "key/fingerprint with the new one."),
        QString(),
        QStringLiteral("Click [NO] if you want to connect to this server just this time and keep the cached "
                       "host key/fingerprint."),
        QString(),
        QStringLiteral("Click [CANCEL] if you do not trust this server and want to abandon this connection."),
    };
    return lines.join(kCrLf);
}

void SessionConnection::TelnetDLX_HostKey(const QString &fingerprint, bool *accept)
{
    *accept = false;
    if (closing())
        return;
    clsSSHFingerprintCache &cache = objFingerprintCache();
    // Servers on ports other than 22 have entries of their own; an entry stored without a
    // port before ports were recorded still vouches for its key.
    const QString host = m_client->hostName();
    const int port = m_core.session() ? m_core.session()->lPort : 0;
    const QString entry = clsSSHFingerprintCache::hostEntry(host, port);
    if (cache.IsFingerprintCached(entry, fingerprint)
        || (entry != host.trimmed() && cache.IsFingerprintCached(host, fingerprint))) {
        *accept = true;
        return;
    }
    // Asked once per connect: the key taken for this time only is taken again when the
    // connect goes on after the login prompt, which connects anew.
    if (m_keyAcceptedOnce == std::pair(entry, fingerprint)) {
        *accept = true;
        return;
    }
    // A server the cache knows with another key is not asked about like a stranger: the
    // warning says so, and nothing is trusted unless the user says so.
    const QStringList stored = cache.fingerprintsOf(entry);
    const bool changed = !stored.isEmpty();
    const QString text = changed ? changedHostKeyQuestion(entry, stored, fingerprint)
                                 : hostKeyQuestion(clsSSHFingerprintCache::displayForm(fingerprint));
    const int style = ui::vbYesNoCancel | ui::vbExclamation | (changed ? ui::vbDefaultButton3 : 0);
    const QPointer<QMainWindow> window(&m_core.window());
    const int answer = ui::prompts().msgBox(text, style, changed ? kChangedHostKeyTitle : kHostKeyTitle);
    // The box waited inside the client's event: a window that began closing refuses.
    if (!window || closing())
        return;
    if (answer == ui::vbYes) {
        const QString now = clsSSHFingerprintCache::hostEntry(m_client->hostName(), port);
        if (changed)
            objFingerprintCache().replaceFingerprint(now, fingerprint);
        else
            objFingerprintCache().StoreFingerprint(now, fingerprint);
        *accept = true;
    } else if (answer == ui::vbNo) {
        m_keyAcceptedOnce = std::pair(entry, fingerprint);
        *accept = true;
    }
}

// --- the service client --------------------------------------------------------------------

void SessionConnection::TELNET_StateChanged()
{
    if (closing())
        return;
    const QPointer<QMainWindow> window(&m_core.window());
    switch (m_service->state()) {
    case ServiceClient::Closed:
        if (m_opening)
            return; // the open drops what was there before it starts
        sessionStep(m_core, [&] { CONNECTION_STATE(0); });
        if (window)
            sessionStep(m_core, [&] { applyDisconnectedLook(); });
        break;
    case ServiceClient::Connecting:
        sessionStep(m_core, [&] { m_status.CloseError(); });
        sessionStep(m_core, [&] { applyConnectingLook(); });
        break;
    case ServiceClient::Connected:
        m_core.stateForWrite().bPseudoTerminalLink = m_service->hasPseudoTerminal();
        ApplyConnectedState();
        break;
    }
}

std::optional<QString> SessionConnection::serviceErrorText(int code, const QString &host, const QString &text)
{
    const QString head = QStringLiteral("Telnet Error [") + QString::number(code) + QLatin1Char(']') + kCrLf;
    const QString unable = head + QStringLiteral("Unable to connect to: ") + host + kCrLf;
    switch (code) {
    case 10053:
    case 11103:
        return std::nullopt;
    case 10060:
        return unable + QStringLiteral("The host did not respond");
    case 10061:
        return unable + QStringLiteral("The host refused the connection!");
    case 12011:
        return unable + QStringLiteral("Please Check Connection...");
    default:
        break;
    }
    QString shown = text;
    shown.replace(QStringLiteral("PowerTcp"), QStringLiteral("Zelmor"), Qt::CaseSensitive);
    return head + shown;
}

void SessionConnection::TELNET_Error(int code, const QString &text)
{
    m_core.stateForWrite().bDropFirstChar = false;
    if (closing() || !m_core.session())
        return;
    const QString host = m_core.session()->sHost;
    const std::optional<QString> panel = serviceErrorText(code, host, text);
    if (!panel)
        return;
    const QPointer<QMainWindow> window(&m_core.window());
    if (code == 10061)
        sessionStep(m_core, [&] { CONNECTION_STATE(0); });
    if (window)
        sessionStep(m_core, [&] { m_status.PostError(*panel); });
}

// --- the sockets and the polled buffer -----------------------------------------------------

void SessionConnection::TCPServerSocket_Changed()
{
    sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
}

void SessionConnection::tmrProcessData_Timer()
{
    prepareReceived(ReceiveSource::PolledBuffer, QByteArray(), currentOrigin(false));
}
