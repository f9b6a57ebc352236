/*
 * Turns the window state into a column of status icons, reacts to the mouse on them, switches
 * modes together with their menu check marks, and runs the error panel. The icon index ties the
 * parts together: drawStatusPicture, visibleIcons, statusIconTip and iconClick share one
 * numbering, so a change of order has to be made in all four. A click travels from eventFilter
 * through pictStatus_MouseDown to iconClick, which changes a mode or timer itself or asks a port
 * to act. State has to be changed before UpdatePictureStatus is called, because visibleIcons reads
 * it afresh and keeps nothing between calls.
 */
#include "session/display/SessionStatus.h"

#include "documents/DocumentServices.h"
#include "foundation/modTooltip.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/Variant.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/script/ScriptControl.h"
#include "platform/transports/TcpListener.h"
#include "platform/ui/Prompts.h"
#include "session/core/SessionSteps.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr const char *kCrLf = "\r\n";

// The icons' pictures: a coloured disc with a short mark, one per index, drawn once for
// every window.
QPixmap drawStatusPicture(int index, QSize size)
{
    // Needs one entry per icon, in index order. A missing entry would be filled with a null mark
    // and black.
    static constexpr struct {
        const char *mark;
        QRgb colour;
    } looks[SessionStatus::IconCount] = {
        {"II", 0xC08000}, {"P", 0x2060C0}, {"E", 0x208040}, {"L", 0xA03030}, {"R", 0x806000}, {"NL", 0x606060},
        {"B", 0x8040A0}, {"AR", 0x2080A0}, {"K", 0x404080}, {"BC", 0xC04080}, {"C", 0x308030},
    };
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The table's colours carry no alpha byte; fromRgb ignores alpha and gives an opaque brush.
    p.setBrush(QColor::fromRgb(looks[index].colour));
    p.setPen(Qt::white);
    // Drawn one pixel inside the picture, so that the white outline is not cut off at the edge.
    p.drawEllipse(picture.rect().adjusted(1, 1, -1, -1));
    QFont font = p.font();
    font.setBold(true);
    // Half the height less one, but at least 6: a 16 pixel icon gets a 7 pixel font, a 12 pixel
    // icon would get 5 and is raised to 6.
    font.setPixelSize(qMax(6, size.height() / 2 - 1));
    p.setFont(font);
    p.drawText(picture.rect(), Qt::AlignCenter, QString::fromLatin1(looks[index].mark));
    return picture;
}

// The size is part of the key, so labels of different sizes get their own picture instead of a
// scaled one. The cache is static and has no lock, and pixmaps belong to the GUI thread, so call
// it from there.
QPixmap statusPicture(int index, QSize size)
{
    static QHash<QPair<int, QPair<int, int>>, QPixmap> drawn;
    const QPair<int, QPair<int, int>> key{index, {size.width(), size.height()}};
    auto it = drawn.find(key);
    if (it == drawn.end())
        it = drawn.insert(key, drawStatusPicture(index, size));
    return *it;
}

// Acts on the main window's menus, not on this window's own bar. Lookup and apply run in one step,
// so a failure in either is contained together.
void setMainTool(const QObject &window, const char *band, const char *key,
                 const std::function<void(CommandTool *)> &apply)
{
    sessionStep(window, [&] {
        apply(documentServices().mainMenu.tool(QString::fromLatin1(band), QString::fromLatin1(key)));
    });
}

// An IPv4 address that arrives mapped into IPv6 is shown in its dotted IPv4 form; other IPv6
// addresses keep their own notation.
QString addressText(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : address.toString();
}

} // namespace

// Keeps references to the core and the ports, so these must outlive the object. The widgets must
// already exist, and the icons should have their final size, because the pictures are drawn for
// the size found here.
SessionStatus::SessionStatus(SessionCore &core, LinkPort &link, TerminalModePort &terminalMode, LayoutPort &layout,
                             SendPort &send, DisplayPort &display, SerialPort &serial)
    : m_core(core)
    , m_link(link)
    , m_terminalMode(terminalMode)
    , m_layout(layout)
    , m_send(send)
    , m_display(display)
    , m_serial(serial)
{
    SessionWidgets &ws = m_core.widgets();
    for (int i = 0; i < IconCount; ++i) {
        QLabel *icon = ws.pictStatus[i];
        icon->setPixmap(statusPicture(i, icon->size()));
        // Without tracking, a label gets move events just while a button is held, and
        // pictStatus_MouseMove ignores those, so no tip would appear.
        icon->setMouseTracking(true);
        icon->installEventFilter(this);
    }
    ws.errorOK = {this, [this] { cmdErrorOK_Click(); }};
}

// The flag is passed by reference so that one routine serves modes kept in the session and modes
// kept in the window state. The same key has to name the tool in this window's popProperties band
// and in the main menu's popSession band.
bool SessionStatus::applySwitch(bool &flag, qint32 nState, const QString &key)
{
    if (nState == 0)
        flag = false;
    else if (nState == 1)
        flag = true;
    else if (nState == 2)
        flag = !flag;
    // One copy serves both menus and the answer, so they agree whatever the steps below set off.
    const bool on = flag;
    sessionStep(m_core, [&] { m_core.widgets().abSession->tool(QStringLiteral("popProperties"), key)->setChecked(on); });
    sessionStep(m_core, [&] {
        documentServices().mainMenu.setChecked(QStringLiteral("popSession"), key, on);
    });
    UpdatePictureStatus();
    return on;
}

bool SessionStatus::LOCAL_ECHO(qint32 nState)
{
    // Without a session the switch works on this local, and nothing is stored.
    bool none = false;
    bool &flag = m_core.session() ? m_core.session()->bLocalEcho : none;
    return applySwitch(flag, nState, QStringLiteral("localecho"));
}

bool SessionStatus::PAUSE_INCOMING_DATA(qint32 nState)
{
    // Taken before applySwitch overwrites the flag. Just the change from on to off reads the
    // waiting data; switching off a pause that was not on reads nothing.
    const bool was = m_core.state().bPauseIncomingData;
    const bool on = applySwitch(m_core.stateForWrite().bPauseIncomingData, nState, QStringLiteral("pause"));
    if (was && !on)
        sessionStep(m_core, [&] { m_link.readWaitingData(); });
    return on;
}

bool SessionStatus::BROADCAST_COMMANDS(qint32 nState)
{
    return applySwitch(m_core.stateForWrite().bBroadcast, nState, QStringLiteral("broadcast"));
}

// Works from the state alone and touches no widget. The session may be absent, so each icon that
// depends on it tests the pointer first.
std::array<bool, SessionStatus::IconCount> SessionStatus::visibleIcons() const
{
    const SessionWindowState &st = m_core.state();
    const clsSession *s = m_core.session().get();
    std::array<bool, IconCount> shown{};
    shown[0] = st.bPauseIncomingData;
    shown[1] = st.bPassMode;
    shown[2] = s && s->bLocalEcho;
    shown[3] = s && s->bLogEnabled;
    shown[4] = st.bRebootCycle;
    // Inverted: this icon stands for tracking being off.
    shown[5] = !st.bNewLineTracking;
    // Shown exactly while paced text waits: without the timer nothing can clear the icon.
    const clsTimer *pacing = st.TransmissionTimer.get();
    // Text can wait in two places, the timer's tag and the send path; iconClick empties both.
    const bool waiting = (pacing && !automation::CStr(pacing->Tag()).isEmpty())
                         || m_send.textWaiting();
    shown[6] = pacing && pacing->Enabled() && waiting;
    // An enabled timer is not enough: the icon also needs connection state 0 and a window that is
    // not closing.
    shown[7] = m_core.timers().tmrAutoReconnect.Enabled() && st.cnConnectionState == 0
               && !st.bClosing;
    // The keyboard redirection has its mark in the main window's status bar, never over the
    // view's text (UpdatePictureStatus).
    shown[8] = false;
    shown[9] = st.bBroadcast;
    // iconClick tests the same socket state before it closes the client.
    shown[10] = s && s->bConnected
                && m_link.TCPServerSocketState() == 4;
    return shown;
}

void SessionStatus::UpdatePictureStatus()
{
    SessionWidgets &ws = m_core.widgets();
    // Starts all false, so if visibleIcons fails the icons are hidden, not left at old values.
    std::array<bool, IconCount> shown{};
    sessionStep(m_core, [&] { shown = visibleIcons(); });
    for (int i = 0; i < IconCount; ++i)
        sessionStep(m_core, [&] { ws.pictStatus[i]->setVisible(shown[i]); });
    // Comes after the visibility is set, so that the layout places the icons that are shown now.
    sessionStep(m_core, [&] { m_layout.placeIcons(true); });
    for (QLabel *icon : ws.pictStatus) {
        // isHidden tells whether the icon itself was hidden; isVisible would also be false while
        // the window is not on screen.
        if (!icon->isHidden())
            icon->update();
    }
    sessionStep(m_core, [&] { showKeyboardMark(m_core.state().bKeyboardHooked); });
    // The entry is offered in both this window's popMain band and the main menu, so both are set
    // from the same value.
    const bool resume = !m_core.state().bNewLineTracking;
    sessionStep(m_core, [&] {
        ws.abSession->tool(QStringLiteral("popMain"), QStringLiteral("resumenewlinetracking"))->setVisible(resume);
    });
    setMainTool(m_core.window(), "popSession", "resumenewlinetracking", [&](CommandTool *t) { t->setVisible(resume); });
}

// The mark stands while the keyboard of this window is redirected; the window that put it
// there (its number in the tool's tag) takes it away.
void SessionStatus::showKeyboardMark(bool hooked)
{
    sessionStep(m_core, [&] {
        // A main window built without the mark (a tool window's own bar) has nothing to show.
        const CommandBand *bar = documentServices().mainMenu.findBand(QStringLiteral("StatusBar"));
        CommandTool *mark = bar ? bar->tools().find(QStringLiteral("keyboardhook")) : nullptr;
        if (!mark)
            return;
        const qint32 self = m_core.document().number();
        if (hooked) {
            // All windows share one mark. If window 3 set it and window 5 then redirects the
            // keyboard, the tag becomes 5, and a later refresh of window 3 leaves the mark alone
            // because 5 is not 3. A mark that is already this window's is not set again.
            if (!mark->visible() || mark->tag().toInt() != self) {
                mark->setPicture(0, QIcon(statusPicture(8, m_core.widgets().pictStatus[8]->size())));
                mark->setToolTip(statusIconTip(8));
                mark->setTag(self);
                mark->setVisible(true);
            }
        } else if (mark->visible() && mark->tag().toInt() == self) {
            mark->setVisible(false);
            mark->setTag(QVariant());
        }
    });
}

// Built anew at each call, so the log file name and the client's address and port are those of the
// moment. An unknown index gives an empty text.
QString SessionStatus::statusIconTip(int index) const
{
    const QString crlf = QString::fromLatin1(kCrLf);
    switch (index) {
    case 0:
        return QStringLiteral("All incoming data has been paused.") + crlf + crlf
               + QStringLiteral("(Click this icon to resume incoming data.)");
    case 1:
        return QStringLiteral("Pass mode is currently enabled.") + crlf + crlf
               + QStringLiteral("(Click this icon to exit Pass Mode.)");
    case 2:
        return QStringLiteral("Local Echo is currently enabled.") + crlf + crlf
               + QStringLiteral("(Click this icon to exit Local Echo.)");
    case 3:
        return QStringLiteral("This session data is actively being logged to file:") + crlf
               + m_core.state().sCurrentLogFile + crlf + crlf + QStringLiteral("(Click this icon to open the log file.)");
    case 4:
        return QStringLiteral("Rebooting Cycle in Progress.");
    case 5:
        return QStringLiteral("New line tracking is currently.") + crlf + crlf
               + QStringLiteral("(Click this icon to resume new line tracking.)");
    case 6:
        return QStringLiteral("Buffing Output Bytes") + crlf + crlf
               + QStringLiteral("(Click this icon to abort transmission.)");
    case 7:
        return QStringLiteral("This session will attempt to reconnect to the host within 30 seconds.");
    case 8:
        return QStringLiteral("Keyboard input is being redirected to terminal session.") + crlf + crlf
               + QStringLiteral("(Program hotkeys may not be functional since keystrokes") + crlf
               + QStringLiteral("for special keys are being sent to the connected terminal session.)");
    case 9:
        return QStringLiteral("All commands transmitted to this terminal session are also being broadcast to all "
                              "other open terminal sessions.")
               + crlf + crlf + QStringLiteral("(Click this icon to disable transmission broadcasting.)");
    case 10: {
        // Whatever the sockets report, also once they are gone.
        const transports::TcpListener *listener = m_link.tcpListener();
        // Without a listener the tip still appears, with port 0 and an empty address.
        const quint16 listening = listener ? listener->listeningPort() : 0;
        const QString address = listener ? addressText(listener->clientAddress()) : QString();
        const quint16 port = listener ? listener->clientPort() : 0;
        return QStringLiteral("A TCP client is connected to this socket server on port: ") + QString::number(listening)
               + crlf + crlf + QStringLiteral(" TCP Client Address: \t") + address + crlf
               + QStringLiteral(" TCP Client Port: \t\t") + QString::number(port) + crlf + crlf
               + QStringLiteral("(Click this icon to disconnect this client.)");
    }
    default:
        return QString();
    }
}

void SessionStatus::GetStatusIconTip(int index)
{
    // The index is used directly on the icon array below, so it is checked here first.
    if (index < 0 || index >= IconCount)
        return;
    ShowBalloonTooltip(m_core.widgets().pictStatus[index], statusIconTip(index), false);
}

void SessionStatus::pictStatus_MouseMove(int index, Qt::MouseButtons buttons)
{
    SessionWindowState &st = m_core.stateForWrite();
    // Moves over an icon come in quick succession; remembering the index lets the first one show
    // the tip and drops the rest. Moves with a button held show none.
    if (buttons != Qt::NoButton || st.nLastTipIcon == index)
        return;
    st.nLastTipIcon = qint16(index);
    GetStatusIconTip(index);
}

void SessionStatus::pictStatus_MouseDown(int index, Qt::MouseButton button)
{
    CommandBar &bar = *m_core.widgets().abSession;
    if (button == Qt::RightButton) {
        // Icon 3 has its own log menu; the other icons open the general properties menu.
        const QString band = index == 3 ? QStringLiteral("popLog") : QStringLiteral("popProperties");
        sessionStep(m_core, [&] { bar.band(band)->popup(); });
    } else if (button == Qt::LeftButton) {
        iconClick(index);
    }
}

void SessionStatus::iconClick(int index)
{
    SessionWindowState &st = m_core.stateForWrite();
    switch (index) {
    case 0:
        // Passes 0 for off, not 2 for toggle, so a repeated click cannot switch the pause on
        // again. Going through the switch also lets the link read what waited.
        sessionStep(m_core, [&] { PAUSE_INCOMING_DATA(0); });
        break;
    case 1:
        sessionStep(m_core, [&] { m_serial.PROMPT_PASS_MODE(); });
        break;
    case 2:
        sessionStep(m_core, [&] { LOCAL_ECHO(0); });
        break;
    case 3:
        sessionStep(m_core, [&] { m_core.widgets().abSession->band(QStringLiteral("popLog"))->popup(); });
        break;
    case 4:
        sessionStep(m_core, [&] {
            m_core.timers().tmrRC.setEnabled(false);
            m_core.timers().tmrRC.setTag(automation::Variant(QStringLiteral("0")));
        });
        // Cleared before the refresh, which reads it for icon 4, and before the send path is told
        // below.
        st.bRebootCycle = false;
        UpdatePictureStatus();
        // Keys typed during the cycle wait no longer for it.
        m_send.connectionChanged();
        break;
    case 5:
        sessionStep(m_core, [&] { m_display.ResumeNewLineTracking(); });
        break;
    case 6:
        // Stops the timer and empties its tag before the send path drops its own text; after that
        // no condition of icon 6 holds at the refresh.
        if (clsTimer *pacing = st.TransmissionTimer.get()) {
            pacing->setEnabled(false);
            pacing->setTag(automation::Variant(QString()));
        }
        sessionStep(m_core, [&] { m_send.dropBacklog(); });
        UpdatePictureStatus();
        break;
    case 7:
        // Icon 7 depends on this timer being enabled, so stopping it also hides the icon.
        m_core.timers().tmrAutoReconnect.setEnabled(false);
        UpdatePictureStatus();
        break;
    case 8:
        sessionStep(m_core, [&] { m_terminalMode.RemoveKeyHook(); });
        break;
    case 9:
        sessionStep(m_core, [&] { BROADCAST_COMMANDS(0); });
        break;
    case 10:
        // Asked again at the click, since the client may have left after the icon was drawn.
        if (m_link.TCPServerSocketState() == 4) {
            sessionStep(m_core, [&] { m_link.tcpListener()->closeClient(); });
            UpdatePictureStatus();
        }
        break;
    default:
        break;
    }
}

bool SessionStatus::eventFilter(QObject *watched, QEvent *event)
{
    const auto &icons = m_core.widgets().pictStatus;
    // The filter may see other objects too; those give end() and go straight to the base class.
    const auto it = std::find(icons.begin(), icons.end(), watched);
    if (it != icons.end()) {
        const int index = int(it - icons.begin());
        if (event->type() == QEvent::MouseMove) {
            pictStatus_MouseMove(index, static_cast<QMouseEvent *>(event)->buttons());
        } else if (event->type() == QEvent::MouseButtonPress) {
            pictStatus_MouseDown(index, static_cast<QMouseEvent *>(event)->button());
            // A press ends here and does not reach the label; moves are passed on after the tip is
            // handled.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SessionStatus::PostError(const QString &errMsg)
{
    // The script may close the window while it runs. This guard is tested before any widget is
    // used.
    QPointer<QMainWindow> alive(&m_core.window());
    const SessionWindowState &st = m_core.state();
    if (st.bHasHostConnectionError && st.PostProcessingScriptHost) {
        // Runs to its end (its time-out bounds it); a failure goes to the script's own box.
        sessionStep(m_core, [&] {
            // The script gets the message as it came in; the panel below shows a copy with CR LF
            // turned into LF.
            runEntryPoint(m_core, QStringLiteral("Host_ConnectionError"), {automation::Variant(errMsg)});
        });
        if (!alive)
            return;
    }
    SessionWidgets &ws = m_core.widgets();
    sessionStep(m_core, [&] {
        // The dial panel gives way to the error panel.
        if (!ws.frameDial->isHidden())
            ws.frameDial->hide();
    });
    // Centred before it is shown, so that it does not appear in its old place and then jump.
    sessionStep(m_core, [&] { m_layout.centre(ws.frameError); });
    sessionStep(m_core, [&] {
        ws.frameError->show();
        ws.frameError->raise();
    });
    sessionStep(m_core, [&] {
        ws.lblSessionName->setText(m_core.document().sessionName());
        QString text = errMsg;
        text.replace(QLatin1String(kCrLf), QStringLiteral("\n"));
        ws.txtErrorMessage->setPlainText(text);
        ws.imgError->show();
    });
    sessionStep(m_core, [] { ui::prompts().beep(); });
}

// Hides the panel and leaves its text in place; the next PostError overwrites it.
void SessionStatus::CloseError()
{
    m_core.widgets().frameError->hide();
}

// Reached through the errorOK handler that the constructor sets.
void SessionStatus::cmdErrorOK_Click()
{
    CloseError();
}
