/*
 * Runs one session window as a shell around parts that do the work. The constructor builds the
 * parts over the shared m_core and passes the window in as the interfaces they call back through,
 * so many functions here only carry a call from one part to another. Form_Activate makes the
 * window the current document and copies its switches to the main menu. Closing takes two passes:
 * CloseTeardown starts the work while the first close is refused, queued events get their turns,
 * and finishTeardown then sets bTornDown and closes again, which closeEvent accepts.
 */
#include "session/window/frmSession.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/modDocuments.h"
#include "documents/ProgramInfo.h"
#include "dvConverter2/Convert.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandTool.h"
#include "platform/hooks/WindowsHook.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/ui/ModalWait.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/display/SessionDisplay.h"
#include "session/connection/SessionConnection.h"
#include "session/datapath/SessionScripting.h"
#include "session/datapath/SessionCommandEntry.h"
#include "session/datapath/SessionSend.h"
#include "session/datapath/SessionTransmission.h"
#include "session/datapath/SessionTransfer.h"
#include "platform/transports/ServiceClient.h"
#include "session/display/SessionStatus.h"
#include "session/display/SessionTerminalMode.h"
#include "session/datapath/SessionReceive.h"
#include "session/connection/SerialLink.h"
#include "session/connection/SessionSerial.h"
#include "session/window/SessionBarDesign.h"
#include "session/window/SessionBinding.h"
#include "session/display/SessionColorSyntax.h"
#include "session/window/SessionSettings.h"
#include "session/window/SessionLayout.h"
#include "session/datapath/SessionLog.h"
#include "session/display/SessionApproval.h"
#include "session/connection/SessionAutomation.h"
#include "session/display/SessionEdit.h"
#include "model/ConnectionMethods.h"
#include "session/core/SessionSteps.h"
#include "session/window/SessionWindowObject.h"
#include "session/core/SessionWindowServices.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

// Both greys repeat one byte in all three channels (0x40 is 64 of 255, 0xC0 is 192), so they come
// out the same whichever end of the number holds red.
constexpr int kDarkGrey = 0x404040;
constexpr int kLightGrey = 0xC0C0C0;


// Sets three background roles and the three text roles that go with them, because line edits and
// combo boxes draw with different ones, depending on the style. With one of a pair left out, a box
// could show its default text colour on the dark grey. The other roles keep their values, since
// the box's own palette is copied, changed and put back.
void setBoxColours(QWidget *box, int back, int fore)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, ui::colorFromValue(back));
    p.setColor(QPalette::Window, ui::colorFromValue(back));
    p.setColor(QPalette::Button, ui::colorFromValue(back));
    p.setColor(QPalette::Text, ui::colorFromValue(fore));
    p.setColor(QPalette::WindowText, ui::colorFromValue(fore));
    p.setColor(QPalette::ButtonText, ui::colorFromValue(fore));
    box->setPalette(p);
}

// The tool takes the width the box has at the moment of the call, so size the box before hosting
// it; a later resize is not followed here. An empty tip leaves the tool's own tip as it was.
void hostBox(CommandTool *tool, const QString &caption, const QString &tip, QWidget *box)
{
    tool->setType(CommandTool::HostedControl);
    tool->setCaption(caption);
    if (!tip.isEmpty())
        tool->setToolTip(tip);
    tool->setHostedControl(box);
    tool->setWidth(box->width());
}

} // namespace

// Members are built in the order the class declares them, whatever the order of this list. Two
// orders matter: m_core before the parts, which take it by reference, and m_transmission before
// m_send, which is given *m_transmission. The parts receive *this while the window is still being
// built, so their constructors may keep these references but must not call through them into a
// part that does not exist yet.
frmSession::frmSession(QWidget *parent)
    : QMainWindow(parent)
    , m_core(*this, *this)
    , m_layout(std::make_unique<SessionLayout>(m_core))
    , m_binding(std::make_unique<SessionBinding>(m_core, *this, *this, *this))
    , m_display(std::make_unique<SessionDisplay>(m_core, *this, *this))
    , m_connection(std::make_unique<SessionConnection>(m_core, *this, *this, *this, *this))
    , m_terminalMode(std::make_unique<SessionTerminalMode>(m_core, *this, *this, *this, *this))
    , m_status(std::make_unique<SessionStatus>(m_core, *this, *this, *this, *this, *this, *this))
    , m_entry(std::make_unique<SessionCommandEntry>(m_core, *this, *this))
    , m_transmission(std::make_unique<SessionTransmission>(m_core, *this, *this, *this))
    , m_send(std::make_unique<SessionSend>(m_core, *m_transmission, *this, *this, *this, *this, *this, *this, *this, *this))
    , m_receive(std::make_unique<SessionReceive>(m_core, *this, *this, *this))
    , m_log(std::make_unique<SessionLog>(m_core, *this, *this))
    , m_edit(std::make_unique<SessionEdit>(m_core, *this))
    , m_approval(std::make_unique<SessionApproval>(m_core, *this))
    , m_automation(std::make_unique<SessionAutomation>(m_core, *this, *this, *this, *this))
    , m_serial(std::make_unique<SessionSerial>(m_core, *this, *this))
    , m_settings(std::make_unique<SessionSettings>(m_core, *this, *this, *this, *this, *this, *this, *this, *this))
    , m_colorSyntax(std::make_unique<SessionColorSyntax>(m_core))
    , m_scripting(std::make_unique<SessionScripting>(m_core, *this, *this, *this, *this, *this))
{
    setWindowIcon(ProgramIcon());
    // Needs all the parts, since it already calls into the scripting, colour syntax and status
    // parts. It also creates tmrSendQueue, so the two calls about timers come after it.
    Form_Load();
    m_send->timersCreated();
    m_transmission->TransmissionTimerChanged();
}

QSize frmSession::sizeHint() const
{
    // isHidden() tells whether the terminal was hidden on purpose, so it picks the right view even
    // before the window is first shown; isVisible() would be false for both views then.
    const QSize text = m_core.widgets().TelnetDLX->isHidden() ? m_core.widgets().RT->sizeForText(80, 24)
                                                       : m_core.widgets().TelnetDLX->sizeHint();
    const QSize bars = QMainWindow::sizeHint();
    // The bars and the text share the width but add up in height: bars of 500 x 60 and a text area
    // of 640 x 384 give 640 x 444.
    return QSize(qMax(bars.width(), text.width()), bars.height() + text.height());
}

frmSession::~frmSession()
{
    // The parts go before the controls: no signal of a control reaches them from here on.
    m_core.widgets().abSession->disconnect(this);
    m_core.widgets().TelnetDLX->disconnect(this);
    m_core.widgets().RT->disconnect(this);
    m_core.timers().tmrFocus.disconnect(this);
    // A window that goes without its teardown must not stay a client of the hook.
    objWindowsHook().RemoveHook(WindowsHook::Keyboard, this);
    // The command box and its prefix and suffix boxes are the window's own, but while the
    // session bar hosts them (or after it let them go) they are not its children: they come
    // back, so that they go with the other controls once the parts are gone.
    const std::array<QWidget *, 3> boxes{m_core.widgets().cbCMD, m_core.widgets().commandWrapper[0], m_core.widgets().commandWrapper[1]};
    // A box that is already the window's child is left alone. finishTeardown() brings back only
    // cbCMD, so after an ordinary close the prefix and suffix boxes may still have to be fetched
    // here; without a teardown it can be all three.
    for (QWidget *box : boxes) {
        if (box && box->parent() != this) {
            box->hide();
            box->setParent(this);
        }
    }
}

void frmSession::Form_Load()
{
    SessionWidgets &ws = m_core.widgets();
    // Must come first: the steps below look tools up by band and key on this bar and use the
    // result without testing it, so a key renamed in the bar's design has to be renamed here too.
    BuildSessionBar(*ws.abSession);
    // A window narrower than its bar (tiled, say) shows the bar's tools over more rows, the
    // command box and its prefix and suffix boxes among them, as the main window does.
    ws.abSession->setRowsWrap(true);
    ws.abSession->setToolsWrap(true);
    // Connected only after the bar is built, so nothing it emits while being built reaches these
    // handlers. What the later steps make it emit does reach them.
    connect(ws.abSession, &CommandBar::toolClicked, this, &frmSession::abSession_ToolClick);
    connect(ws.abSession, &CommandBar::layoutChanged, this, [this] { m_layout->abSession_LayoutChanged(); });
    // A second way into the teardown besides closeEvent(). Both may fire for one close, which the
    // bClosing test in CloseTeardown() absorbs.
    connect(ws.abSession, &CommandBar::windowClosing, this, &frmSession::CloseTeardown);
    connect(ws.abSession, &CommandBar::comboChosen, this,
            [this](CommandTool *tool) { m_display->abSession_ComboChange(tool); });

    sessionStep(*this, [&] {
        // Each queued item waits at least its delay.
        m_core.stateForWrite().tmrSendQueue = std::make_unique<clsTimer>();
        m_core.state().tmrSendQueue->setPrecise(true);
    });
    sessionStep(*this, [&] { objPreferences.ApplyMenuFont(*ws.abSession); });
    sessionStep(*this, [&] {
        LineViewControl &rt = *ws.RT;
        rt.setColor(LineViewControl::WindowColor, kDarkGrey);
        rt.setColor(LineViewControl::TextColor, kLightGrey);
        rt.setColor(LineViewControl::LeftMarginColor, kDarkGrey);
        rt.setColor(LineViewControl::LineNumberColor, 0xFFFFFF);
        rt.setColor(LineViewControl::LineNumberBackColor, kDarkGrey);
        rt.setColor(LineViewControl::HighlightedLineColor, 0x000080);
    });
    sessionStep(*this, [&] {
        ws.RT->setLeftMarginShown(true);
        ws.RT->setMarkImages(ws.ImageList1);
    });
    sessionStep(*this, [&] {
        setBoxColours(ws.cbCMD, kDarkGrey, kLightGrey);
        ws.TelnetDLX->setBackColor(ui::colorFromValue(kDarkGrey));
        ws.TelnetDLX->setForeColor(ui::colorFromValue(kLightGrey));
        for (QLineEdit *box : ws.commandWrapper)
            setBoxColours(box, kDarkGrey, kLightGrey);
    });
    sessionStep(*this, [&] {
        CommandBar &bar = *ws.abSession;
        hostBox(bar.tool(QStringLiteral("tbS"), QStringLiteral("cb")), QStringLiteral("Combo"), QString(), ws.cbCMD);
        ws.cbCMD->setToolTip(QStringLiteral("Type command to send here and press the ENTER key to submit."));
        hostBox(bar.tool(QStringLiteral("tbS"), QStringLiteral("commandprefix")), QStringLiteral("Prefix"),
                QStringLiteral("Command Prefix"), ws.commandWrapper[0]);
        ws.commandWrapper[0]->setToolTip(QStringLiteral("Command Prefix"));
        hostBox(bar.tool(QStringLiteral("tbS"), QStringLiteral("commandsuffix")), QStringLiteral("Suffix"),
                QStringLiteral("Command Suffix"), ws.commandWrapper[1]);
        ws.commandWrapper[1]->setToolTip(QStringLiteral("Command Suffix"));
    });
    // Follows the hosting of the three boxes, so that this one recalcLayout() already counts the
    // widths hostBox() gave their tools.
    sessionStep(*this, [&] {
        ws.abSession->setClientControl(ws.RT);
        ws.abSession->recalcLayout();
    });
    // Lives until finishTeardown() resets it, which is before the window itself is destroyed; code
    // that can run after the teardown must expect a null objConv.
    sessionStep(*this, [&] { m_core.stateForWrite().objConv = std::make_unique<dvConverter2::Convert>(); });
    sessionStep(*this, [&] { m_scripting->createHost(); });
    sessionStep(*this, [&] {
        CommandBand *popMain = ws.abSession->band(QStringLiteral("popMain"));
        popMain->tool(QStringLiteral("approvedata"))->setVisible(objPreferences.LineApproval);
        popMain->tool(QStringLiteral("approvedatasep"))->setVisible(objPreferences.LineApproval);
    });
    sessionStep(*this, [&] { RebuildSessionColorSyntaxMenu(QString()); });
    m_core.stateForWrite().bNewLineTracking = true;
    sessionStep(*this, [&] { UpdatePictureStatus(); });
}

// Made on first use and kept, so later callers get the same object. The object points back at the
// window only weakly, so the two do not keep each other alive.
automation::ObjectRef frmSession::automationObject()
{
    if (!m_object)
        m_object = automation::makeObject<SessionWindowObject>(this);
    return m_object;
}

// Besides an ordinary activation, abSession_ToolClick() calls this when another session is the
// active one. It may therefore run more than once for a window, and steps added here have to bear
// being repeated.
void frmSession::Form_Activate()
{
    HasFocus = true;
    // The IDs are set before the steps below, so whatever those call already finds this window as
    // the current document.
    sessionStep(*this, [&] {
        DocumentRegistry.LastActiveDocID = 0;
        DocumentRegistry.ActiveTerminalSession = DocumentID;
        DocumentRegistry.CurrentDocID = DocumentID;
    });
    sessionStep(*this, [&] { ShowConnectionStatus(); });
    sessionStep(*this, [&] { UpdatePictureStatus(); });
    sessionStep(*this, [&] { RT_HIGHLIGHT(-1); });
    sessionStep(*this, [&] { RT_LINENUMBER(-1); });
    sessionStep(*this, [&] { DC_SET_CONVERSION(10); });
    sessionStep(*this, [&] { CONNECTION_STATE(3); });
    sessionStep(*this, [&] { COLOR_SYNTAX_SELECTION(QString()); });
    sessionStep(*this, [&] { PASS_MODE(-1); });
    // The return leaves only this step; the rest of the activation still runs when the main menu
    // has no such band.
    sessionStep(*this, [&] {
        CommandBand *popSession = documentServices().mainMenu.findBand(QStringLiteral("popSession"));
        if (!popSession)
            return;
        // A window with no session bound counts as not serial, so both entries are hidden. The
        // test of objSession also has to come first, because ConnectionMethod is read through it.
        const bool serial = objSession && isSerialMethod(objSession->ConnectionMethod);
        popSession->tool(QStringLiteral("pass"))->setVisible(serial);
        popSession->tool(QStringLiteral("sessionbreak"))->setVisible(serial);
    });
    // Comes after the mode calls above, so that it copies the bar's switches as those calls left
    // them.
    ShowStateInMainMenu();
    // A window that got its size before it became the active one (opened maximised) fits its
    // terminal now.
    m_layout->fitTerminalSoon();
}

// The session bar is the source and the main menu the copy; nothing is read back from the menu.
// The key is the same on both sides but the band may differ: the "linearmode" tool is read from
// popTerminalMode and its state is set on "linearmode" in popSession.
void frmSession::ShowStateInMainMenu()
{
    const MainMenu &main = documentServices().mainMenu;
    // The session bar's switch, and the main menu's entry for it.
    static const struct {
        const char *band, *key, *mainBand;
    } switches[] = {
        {"popProperties", "log", "popSession"},
        {"popProperties", "localecho", "popSession"},
        {"popProperties", "pause", "popSession"},
        {"popProperties", "broadcast", "popSession"},
        {"popProperties", "pass", "popSession"},
        {"popTerminalMode", "linearmode", "popSession"},
        {"popTerminalMode", "terminalmode", "popSession"},
        {"popCommandWrapper", "commandprefixenable", "popSession"},
        {"popCommandWrapper", "commandsuffixenable", "popSession"},
        {"popConnection", "autoreconnect", "popConnection"},
    };
    // Each row is a step of its own. The tool's pointer is used at once, so a new row needs a band
    // and key that exist on the session bar.
    for (const auto &s : switches) {
        sessionStep(*this, [&] {
            const bool on = m_core.widgets().abSession->tool(QLatin1String(s.band), QLatin1String(s.key))->checked();
            main.setChecked(QLatin1String(s.mainBand), QLatin1String(s.key), on);
        });
    }
}

void frmSession::Form_Deactivate()
{
    DeactivateFocus();
}

// The keyboard hook goes together with the focus. Left installed, it would still be offered keys
// that are typed while another window is in use.
void frmSession::DeactivateFocus()
{
    HasFocus = false;
    m_core.stateForWrite().bSkipAutoComplete = false;
    m_core.stateForWrite().bFocusRestorePending = true;
    sessionStep(*this, [&] { RemoveKeyHook(); });
}

// Does not mark the window as focused: HasFocus is cleared here too, and in this file only
// Form_Activate() sets it. What this does is clear the autocomplete skip and have the terminal
// mode part start its focus restore.
void frmSession::ActivateFocus()
{
    HasFocus = false;
    m_core.stateForWrite().bSkipAutoComplete = false;
    sessionStep(*this, [&] { m_terminalMode->StartFocusRestore(); });
}

// A tool can be clicked on the bar of a window that is not the active session. With
// ActiveTerminalSession at 3 and a click in window 5, window 5 is activated first; otherwise the
// dispatcher, which works on the current document, would run the command on the wrong one.
void frmSession::abSession_ToolClick(CommandTool *tool)
{
    sessionStep(*this, [&] {
        if (DocumentRegistry.ActiveTerminalSession != DocumentID)
            Form_Activate();
    });
    if (sessionWindowServices().GlobalMenuSelect)
        sessionWindowServices().GlobalMenuSelect(tool);
}

void frmSession::CloseTeardown()
{
    // Stands before the test below, so that the hook is removed on every call, even when a
    // teardown is already under way.
    sessionStep(*this, [&] { RemoveKeyHook(); });
    // Repeated requests end here: another click on the close button, or the close() that
    // finishTeardown() makes itself. Without this test a second chain of turns would start and
    // finishTeardown() could run twice.
    if (m_core.stateForWrite().bTornDown || m_core.stateForWrite().bClosing)
        return;
    // Stopped before the connection is taken down, so that no tick of these timers starts new work
    // on a link that is going away.
    sessionStep(*this, [&] {
        for (clsTimer *t : {&m_core.timers().tmrAutoConnect, &m_core.timers().tmrAutoLogon, &m_core.timers().tmrAutoSendCommands,
                            &m_core.timers().tmrPoll, &m_core.timers().tmrRC})
            t->setEnabled(false);
    });
    // Set before CONNECTION_STATE(0), so that code run by the disconnect already sees a closing
    // window. From here on closeInProgress() returns true.
    m_core.stateForWrite().bClosing = true;
    sessionStep(*this, [&] { CONNECTION_STATE(0); });
    sessionStep(*this, [&] { PASS_MODE(0); });
    // Queued events (a transport's disconnect, ticks of timers still enabled) run in the next
    // turns while bClosing is set; the rest of the teardown follows after the third, and
    // after a modem's hang-up, which keeps its port until the modem has let the line go
    // (the connection bounds that wait).
    QPointer<frmSession> self(this);
    // Each turn holds the next one; the function itself holds only a weak reference to
    // itself, so it goes once no turn is queued (or the window is gone).
    auto turn = std::make_shared<std::function<void(int)>>();
    *turn = [self, weak = std::weak_ptr<std::function<void(int)>>(turn)](int left) {
        if (!self)
            return;
        // Counting down from 3, the calls with 3, 2 and 1 each queue the next and return, and the
        // call with 0 goes on. CloseTeardown() itself thus returns after queuing the first turn,
        // with the window still open.
        if (left > 0) {
            // The lock cannot come back empty: while the function runs it is held by its caller,
            // at first the local variable and later the queued lambda. With the window as context,
            // a queued turn is dropped if the window is destroyed first.
            QTimer::singleShot(0, self, [next = weak.lock(), left] { (*next)(left - 1); });
            return;
        }
        // The teardown goes on by one route only, either from here when the hang-up ends or
        // directly below. The connection is single-shot, so a repeated hangUpEnded cannot start
        // finishTeardown() again.
        if (self->m_connection->hangUpPending()) {
            connect(self->m_connection.get(), &SessionConnection::hangUpEnded, self,
                    [self] {
                        if (self)
                            self->finishAfterWaits();
                    },
                    Qt::SingleShotConnection);
            return;
        }
        self->finishAfterWaits();
    };
    (*turn)(3);
}

// A box or dialog that waits for the user may have been opened from inside a call of this
// window (a script handling received data, a timer's tick): the call is still on the stack
// below the box's loop, and so are the window's link, timers and script engine. The window
// stays until the last wait has ended and the loop has turned once more.
void frmSession::finishAfterWaits()
{
    if (!ui::ModalWait::active()) {
        finishTeardown();
        return;
    }
    const QPointer<frmSession> self(this);
    // Asks again after the extra turn instead of tearing down at once, because another box may
    // have opened in the meantime. This repeats until a turn finds no wait active. The teardown
    // may therefore come much later than the close request.
    ui::ModalWait::afterWaits(this, [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->finishAfterWaits();
        });
    });
}

// True from the moment CloseTeardown() sets bClosing until finishTeardown() sets bTornDown.
// bClosing is not cleared in between or afterwards here, so the second test is what ends the
// period.
bool frmSession::closeInProgress() const
{
    return m_core.state().bClosing && !m_core.state().bTornDown;
}

// The order matters: the link is closed first, then the log is stopped and the session saved while
// objSession is still bound, since Form_Unload() releases it. The command box leaves the bar
// before the final close, and that close comes last because it may end the window.
void frmSession::finishTeardown()
{
    sessionStep(*this, [&] { m_connection->TELNET().close(); });
    sessionStep(*this, [&] {
        if (objSession && objSession->bLogEnabled)
            LOG_DATA_TO_FILE(0, QString());
    });
    sessionStep(*this, [&] { SaveSessionFile(QString()); });
    sessionStep(*this, [&] { m_core.stateForWrite().objConv.reset(); });
    // The bar lets go of the box before the box changes its parent, so the bar is not left hosting
    // a widget it no longer holds. The tool goes back to a plain button because a hosted type
    // without a control has nothing to show.
    sessionStep(*this, [&] {
        CommandTool *cb = m_core.widgets().abSession->tool(QStringLiteral("tbS"), QStringLiteral("cb"));
        cb->setHostedControl(nullptr);
        m_core.widgets().cbCMD->setParent(this);
        m_core.widgets().cbCMD->hide();
        cb->setType(CommandTool::Button);
        cb->setCaption(QStringLiteral("Combo"));
        m_core.widgets().abSession->recalcLayout();
    });
    // Has to be set before the close below. That close comes back through closeEvent(), which
    // accepts only with this flag set; set any later, the close would be refused and the window
    // would stay open for good.
    m_core.stateForWrite().bTornDown = true;
    // Sent before the close, so receivers called directly still find the window and its session in
    // place.
    emit tornDown();
    if (QMdiSubWindow *sub = subWindow())
        sub->close();
    else
        close();
}

// On the first close CloseTeardown() only starts the work, bTornDown is still false and the event
// is ignored. On the second, made by finishTeardown(), CloseTeardown() returns at its test and the
// event is accepted. The teardown needs turns of the event loop, so the first pass can never be
// the accepted one.
void frmSession::closeEvent(QCloseEvent *event)
{
    CloseTeardown();
    if (m_core.stateForWrite().bTornDown)
        event->accept();
    else
        event->ignore();
}

void frmSession::Form_Unload()
{
    // What this window set as the current document goes with it; a window that closes
    // behind the active one leaves the active one's status and current document as they
    // are (the area activates its current window again once the close is over).
    const bool current = DocumentRegistry.CurrentDocID == DocumentID;
    if (current)
        sessionStep(*this, [&] { SetStatusMessage(QString(), false); });
    // Can be released only now, as the teardown still read the session to decide about the log.
    // From here on code that tests objSession takes the path without a session.
    objSession = SessionRef();
    sessionStep(*this, [&] {
        if (documentServices().startAutoResizeTimer)
            documentServices().startAutoResizeTimer();
    });
    // The position is looked up from the ID at the moment of removal, as a position stored earlier
    // could have shifted when other documents went.
    sessionStep(*this, [&] { DocumentRegistry.Remove(DocumentRegistry.GetCollectionIndex(DocumentID)); });
    if (current)
        DocumentRegistry.CurrentDocID = 0;
    // Tested apart from the current document, since the two IDs can differ. With this window as 5,
    // CurrentDocID at 7 and ActiveTerminalSession at 5, the 7 is kept and only the 5 is reset to
    // 0.
    if (DocumentRegistry.ActiveTerminalSession == DocumentID)
        DocumentRegistry.ActiveTerminalSession = 0;
}

// This is a request, not the end of the window: unless the teardown is already done, the close is
// refused at first and the window still exists when this returns. In an MDI area the frame is
// closed, and the frame in turn asks this window through closeEvent().
void frmSession::CloseMe()
{
    if (QMdiSubWindow *sub = subWindow())
        sub->close();
    else
        close();
}

void frmSession::ExitSession()
{
    CloseMe();
}

qint32 frmSession::CONNECTION_STATE(qint32 cnState)
{
    return m_connection->CONNECTION_STATE(cnState);
}

bool frmSession::OpenSessionFile(const QString &sFile)
{
    return m_binding->OpenSessionFile(sFile);
}

bool frmSession::OpenSessionObject(const SessionRef &oSess)
{
    return m_binding->OpenSessionObject(oSess);
}

void frmSession::ApplySessionProperties(const SessionRef &objSess)
{
    m_binding->ApplySessionProperties(objSess);
}

void frmSession::OpenSessionProperties()
{
    m_binding->OpenSessionProperties();
}

bool frmSession::SaveSessionFile(const QString &sFile)
{
    return m_binding->SaveSessionFile(sFile);
}

// The base class goes first. The frame is looked up again here as well, so a frame not noticed
// before is watched from the first resize on.
void frmSession::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    watchSubWindow();
    m_layout->Form_Resize();
}

// Putting the window into an MDI area, or taking it out, changes its parent; that is the moment
// its frame appears, changes or goes.
void frmSession::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        watchSubWindow();
}

// Keeps the event filter on exactly the frame the window is in now. An unchanged frame returns
// early, and the filter is taken off the old frame before the new one gets it, so a former frame
// cannot trigger a layout here. With no frame m_watched ends up null.
void frmSession::watchSubWindow()
{
    QMdiSubWindow *sub = subWindow();
    if (sub == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = sub;
    if (!sub)
        return;
    sub->installEventFilter(this);
}

// Maximising and restoring change the state of the frame, not of this widget, so they are seen
// only through the filter. The event is passed on to the base class, not swallowed, so the frame
// still handles it.
bool frmSession::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::WindowStateChange)
        m_layout->Form_Resize();
    return QMainWindow::eventFilter(watched, event);
}

// From here on calls go to the part that does the work. The parts were given this window as their
// interfaces, so they reach each other through these functions without knowing which part answers;
// moving work to another part changes only the line here.
bool frmSession::RT_HIGHLIGHT(qint32 nState) { return m_terminalMode->RT_HIGHLIGHT(nState); }
bool frmSession::RT_LINENUMBER(qint32 nState) { return m_terminalMode->RT_LINENUMBER(nState); }
void frmSession::SpellCheck() { m_terminalMode->SpellCheck(); }
void frmSession::ClearDataAboveSelectedLine() { m_terminalMode->ClearDataAboveSelectedLine(); }
void frmSession::StandardTerminalMode() { m_terminalMode->StandardTerminalMode(); }
void frmSession::DirectTerminalMode() { m_terminalMode->DirectTerminalMode(); }
void frmSession::ToggleTerminalMode() { m_terminalMode->ToggleTerminalMode(); }
void frmSession::AddKeyboardHook() { m_terminalMode->AddKeyboardHook(); }
void frmSession::RemoveKeyHook() { m_terminalMode->RemoveKeyHook(); }
int frmSession::IWindowsHook_HookProc(int eType, const HookKeyInfo &key, bool &bConsume)
{
    return m_terminalMode->IWindowsHook_HookProc(eType, key, bConsume);
}
bool frmSession::SendData(const QString &strDATA, bool ignoreBroadcast, bool forceBroadcast)
{
    return m_send->SendData(strDATA, ignoreBroadcast, forceBroadcast);
}
// Goes straight to the transmission part, as SendLine() does, while SendData() and txData() enter
// through the send part. Work added to the send part therefore does not affect raw data.
bool frmSession::SendRawData(const QString &strDATA, bool ignoreBroadcast)
{
    return m_transmission->SendRawData(strDATA, ignoreBroadcast);
}
bool frmSession::SendLine(const QString &strDATA, bool ignoreBroadcast)
{
    return m_transmission->SendLine(strDATA, ignoreBroadcast);
}
void frmSession::SendCommandData(bool clearCommandBar, bool sendToAll) { m_entry->SendCommandData(clearCommandBar, sendToAll); }
void frmSession::SendControlCode(qint16 code) { m_transmission->SendControlCode(code); }
void frmSession::ResendLastCommand() { m_send->ResendLastCommand(); }
void frmSession::BreakSignal(qint16 milliseconds) { m_transmission->BreakSignal(milliseconds); }
void frmSession::ApplySessionToWindow(bool bKeepLogging) { m_settings->ApplySessionToWindow(bKeepLogging); }
bool frmSession::SetColorSyntaxFilter(const QString &sFile) { return m_colorSyntax->SetColorSyntaxFilter(sFile); }
QString frmSession::COLOR_SYNTAX_SELECTION(const QString &sColorSyntax)
{
    return m_colorSyntax->COLOR_SYNTAX_SELECTION(sColorSyntax);
}
void frmSession::RebuildSessionColorSyntaxMenu(const QString &colorSyntaxFile)
{
    m_colorSyntax->RebuildSessionColorSyntaxMenu(colorSyntaxFile);
}
bool frmSession::PASS_MODE(qint32 nState) { return m_serial->PASS_MODE(nState); }
// Static in the serial part, so the answer depends on the number alone and not on the state of
// this window's port.
QString frmSession::GetEventStr(qint16 iEvent) const { return SessionSerial::GetEventStr(iEvent); }
void frmSession::PROMPT_PASS_MODE() { m_serial->PROMPT_PASS_MODE(); }
void frmSession::CLEAR_BUFFER() { m_entry->CLEAR_BUFFER(); }
void frmSession::CommandPrefixToggle() { m_entry->CommandPrefixToggle(); }
void frmSession::CommandSuffixToggle() { m_entry->CommandSuffixToggle(); }
void frmSession::CommandPrefixAndSuffixEnabled(bool Enabled) { m_entry->CommandPrefixAndSuffixEnabled(Enabled); }
void frmSession::InitiateReconnect() { m_automation->InitiateReconnect(); }
void frmSession::ToggleAutoReconnect() { m_automation->ToggleAutoReconnect(); }
void frmSession::InitiateReboot() { m_automation->InitiateReboot(); }
void frmSession::SetAutoReconnect(bool autoReconnect) { m_automation->SetAutoReconnect(autoReconnect); }
// The transfer object is a temporary that lives for this one call, as in the other three transfer
// functions. Nothing carries over from one transfer to the next, and nothing may keep a pointer to
// the object after the call.
void frmSession::sendFile() { SessionTransfer(m_core, *this, *this).sendFile(); }
void frmSession::receiveFile() { SessionTransfer(m_core, *this, *this).receiveFile(); }
qint32 frmSession::DC_SET_CONVERSION(qint32 cmMethod) { return m_display->DC_SET_CONVERSION(cmMethod); }
void frmSession::DC_SET_GROUP_BYTES(qint16 groupbytes) { m_display->DC_SET_GROUP_BYTES(groupbytes); }
void frmSession::CLEAR_DATA() { m_display->CLEAR_DATA(); }
void frmSession::ResumeNewLineTracking() { m_display->ResumeNewLineTracking(); }
void frmSession::ConvertForDisplay(QByteArray &sData) { m_display->ConvertForDisplay(sData); }
// Takes the flag of callers that do not know where the data came from and turns it into an origin
// on the current connection. The piece then goes through the receive part, unlike the overload
// with a LinkOrigin, which goes to the display part directly.
void frmSession::DisplayReceivedText(QByteArray &sData, bool passedData)
{
    m_receive->displayPiece(sData, m_connection->currentOrigin(passedData));
}
void frmSession::RTAddText(QByteArray &sData) { m_display->RTAddText(sData); }
void frmSession::ReceiveData(const QByteArray &sData, bool passedData)
{
    m_receive->ReceiveData(sData, m_connection->currentOrigin(passedData));
}
// Keeps the origin the caller gives, where the overload above asks for the current one. Data that
// was read earlier can so still be told apart by the link it came from.
void frmSession::ReceiveData(const QByteArray &sData, const LinkOrigin &origin) { m_receive->ReceiveData(sData, origin); }
bool frmSession::handlingReceivedData() const { return m_receive->handlingReceivedData(); }
// The step straight to the display. Called in place of the overload with a flag, it skips the
// receive part's displayPiece().
void frmSession::DisplayReceivedText(QByteArray &sData, const LinkOrigin &origin)
{
    m_display->DisplayReceivedText(sData, origin);
}
QString frmSession::TimeToMillisecond() const { return m_display->TimeToMillisecond(); }
double frmSession::GetMillisecond(qint16 decimalPlaces) const { return m_display->GetMillisecond(decimalPlaces); }
void frmSession::PostData(const QByteArray &sData) { m_display->PostData(sData); }
// Works on the caller's own bytes, so pass a copy if the original is still needed.
void frmSession::RemoveTerminalEmulationSpecialCharacters(QByteArray &DATA)
{
    SessionDisplay::RemoveTerminalEmulationSpecialCharacters(DATA);
}
// The result may be empty, so test it before using it as a position.
std::optional<qint32> frmSession::ScanForTerminalEmulationCodeEndCharacter(qint32 start, const QByteArray &DATA) const
{
    return SessionDisplay::ScanForTerminalEmulationCodeEndCharacter(start, DATA);
}
void frmSession::PostError(const QString &errMsg) { m_status->PostError(errMsg); }
void frmSession::CloseError() { m_status->CloseError(); }
void frmSession::UpdatePictureStatus() { m_status->UpdatePictureStatus(); }
bool frmSession::LOCAL_ECHO(qint32 nState) { return m_status->LOCAL_ECHO(nState); }
bool frmSession::PAUSE_INCOMING_DATA(qint32 nState) { return m_status->PAUSE_INCOMING_DATA(nState); }
bool frmSession::BROADCAST_COMMANDS(qint32 nState) { return m_status->BROADCAST_COMMANDS(nState); }
bool frmSession::txData(const QString &strDATA, bool ignoreBroadcast, bool forceBroadcast)
{
    return m_send->txData(strDATA, ignoreBroadcast, forceBroadcast);
}
// Static in the send part: it works on the given text alone and sends nothing through this window.
QString frmSession::ReformatByte(const QString &sData) { return SessionSend::ReformatByte(sData); }
void frmSession::CommandPrefixEnabled(bool Enabled) { m_entry->CommandPrefixEnabled(Enabled); }
void frmSession::CommandSuffixEnabled(bool Enabled) { m_entry->CommandSuffixEnabled(Enabled); }
void frmSession::UpdateCommandWrapper() { m_entry->UpdateCommandWrapper(); }
void frmSession::TransmitTextFile(const QString &filename, bool autoCloseDialog)
{
    SessionTransfer(m_core, *this, *this).TransmitTextFile(filename, autoCloseDialog);
}
void frmSession::TransmitRawFile(const QString &filename, bool autoCloseDialog)
{
    SessionTransfer(m_core, *this, *this).TransmitRawFile(filename, autoCloseDialog);
}
void frmSession::ExecuteScriptStatement(const QString &SCCmd) { m_scripting->ExecuteScriptStatement(SCCmd); }
bool frmSession::LOG_DATA_TO_FILE(qint32 nState, const QString &sFile) { return m_log->LOG_DATA_TO_FILE(nState, sFile); }
bool frmSession::LogFileStart(bool bAppendFileNumber) { return m_log->LogFileStart(bAppendFileNumber); }
void frmSession::LogFileEnd() { m_log->LogFileEnd(); }
void frmSession::AppendToLog(const QByteArray &sData, bool forceWriteData) { m_log->AppendToLog(sData, forceWriteData); }
void frmSession::AppendBlankLinesToLog(qint32 Lines) { m_log->AppendBlankLinesToLog(Lines); }
void frmSession::ViewLogFile() { m_log->ViewLogFile(); }
void frmSession::OpenLogFileFolder() { m_log->OpenLogFileFolder(); }
void frmSession::RT_FIND() { m_edit->RT_FIND(); }
void frmSession::Find() { m_edit->Find(); }
void frmSession::FindNext(bool initial) { m_edit->FindNext(initial); }
void frmSession::FindPrevious(bool initial) { m_edit->FindPrevious(initial); }
void frmSession::Copy() { m_edit->Copy(); }
void frmSession::Paste(bool toSession) { m_edit->Paste(toSession); }
void frmSession::SendSelectedText(bool direct2sesison) { m_edit->SendSelectedText(direct2sesison); }
QString frmSession::GetSelectedText(bool raw) { return m_edit->GetSelectedText(raw); }
QString frmSession::GetCommandInput(bool raw) { return m_edit->GetCommandInput(raw); }
void frmSession::SelectAll() { m_edit->SelectAll(); }
void frmSession::SaveSessionData(const QString &filename) { m_edit->SaveSessionData(filename); }
void frmSession::ExecPrintSetup() { m_edit->ExecPrintSetup(); }
void frmSession::ExecPageSetup() { m_edit->ExecPageSetup(); }
void frmSession::ExecPrint() { m_edit->ExecPrint(); }
void frmSession::ApproveSelectedLines() { m_approval->ApproveSelectedLines(); }
void frmSession::SendDataInOnePass(const QString &strDATA) { m_send->SendDataInOnePass(strDATA); }
// The way to the transmission part for those that know only the window's interfaces; the send part
// also holds a direct reference to the same object. Both therefore meet in one transmission part
// and its one state.
void frmSession::TransmitToTransport(const QByteArray &data, bool ignoreBroadcast, bool forceBroadcast, bool noPacing)
{
    m_transmission->TransmitToTransport(data, ignoreBroadcast, forceBroadcast, noPacing);
}
void frmSession::transmitTypedKeys(const QByteArray &keys) { m_transmission->transmitTypedKeys(keys); }
void frmSession::connectionChanged() { m_transmission->connectionChanged(); }
void frmSession::dropBacklog() { m_transmission->dropBacklog(); }
bool frmSession::textWaiting() const { return m_transmission->textWaiting(); }
void frmSession::TransmissionTimerChanged() { m_transmission->TransmissionTimerChanged(); }
void frmSession::sleep(int milliseconds) { m_transmission->sleep(milliseconds); }
// A reference to a control reached through the connection part. Use it for the call at hand and do
// not keep it, as it must not be used once that part is gone.
transports::SerialControl &frmSession::COM() { return m_connection->COM(); }
transports::SerialControl &frmSession::comPass() { return m_connection->comPass(); }
void frmSession::pollSerial() { m_connection->serialLink().poll(); }
void frmSession::openSerial(const clsSession &s) { m_serial->open(s); }
// Addresses the serial link directly, while writeToLink() hands the bytes to the connection as a
// whole. The two are not interchangeable.
void frmSession::writeToPass(const QByteArray &bytes) { m_connection->serialLink().writeToPass(bytes); }
void frmSession::writeToLink(const QByteArray &bytes) { m_connection->writeToLink(bytes); }
// The deadline is a fixed point in time, not a length: if 200 ms of a 500 ms deadline are used up
// before the call, 300 ms are left here. Passing it through several calls therefore does not
// lengthen the total wait.
void frmSession::flushLink(QDeadlineTimer deadline) { m_connection->flushLink(deadline); }
bool frmSession::linkUp() const { return m_connection->linkUp(); }
NetworkClient &frmSession::networkClient() { return m_connection->networkClient(); }
// A pointer, where COM() and networkClient() return references, so callers have to allow for null.
transports::TcpListener *frmSession::tcpListener() const { return m_connection->tcpListener(); }
int frmSession::TCPServerSocketState() const { return m_connection->TCPServerSocketState(); }
void frmSession::ApplyConnectedState() { m_connection->ApplyConnectedState(); }
void frmSession::ShowConnectionStatus() { m_connection->ShowConnectionStatus(); }
void frmSession::applyColours(bool connected) { m_connection->applyColours(connected); }
void frmSession::readWaitingData() { m_connection->readWaitingData(); }
void frmSession::receivedDataHandled() { m_connection->receivedDataHandled(); }
void frmSession::placeIcons(bool raise) { m_layout->placeIcons(raise); }
void frmSession::centre(QWidget *panel) { m_layout->centre(panel); }
void frmSession::ApplyAutoReconnect() { m_automation->ApplyAutoReconnect(); }
