/*
 * Checks how a session window reports its state: the column of status icons with their tips and
 * clicks, the check marks in the window's and main window's menus, the error panel and the
 * connection menu. Tests either call a window method, which refreshes icons and marks itself, or
 * write the state directly and then have to call UpdatePictureStatus(). Mouse events go straight
 * to the icon labels, so a hidden icon can be hovered or clicked too. Real socat clients serve the
 * icon of a connected TCP client, and a small script object records when the error handler is
 * called.
 */
#include "DisplayFixture.h"

#include "documents/modMenu.h"
#include "foundation/BalloonTooltip.h"
#include "foundation/modTooltip.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchObject.h"
#include "platform/bars/CommandBand.h"
#include "platform/script/ScriptControl.h"
#include "platform/transports/TcpListener.h"
#include "session/connection/SessionConnection.h"
#include "session/connection/SessionLink.h"
#include "session/display/SessionStatus.h"
#include "session/core/SessionTwips.h"
#include "tests/peers/PeerProcess.h"

#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using automation::Variant;

// Adds shortcuts to the icons and to the tools of both bars, synthetic mouse input, and a wait
// that keeps events running.
class StatusTest : public DisplayFixture
{
protected:
    QLabel *icon(int i) const { return w->widgets().pictStatus[i]; }
    CommandTool *windowTool(const char *band, const char *key) const { return windowBar().tool(band, key); }
    CommandTool *mainTool(const char *band, const char *key) const { return mainBar().tool(band, key); }

    // Returns the indexes in ascending order, and the expected lists rely on that.
    std::vector<int> shownIcons() const
    {
        std::vector<int> shown;
        for (int i = 0; i < SessionStatus::IconCount; ++i) {
            // isHidden() asks for the icon's own flag. isVisible() would also be false whenever a
            // parent window is not on screen.
            if (!icon(i)->isHidden())
                shown.push_back(i);
        }
        return shown;
    }

    // button is the one that changed, buttons are those held down; a plain move has neither.
    // sendEvent() runs the handler before it returns, so tests can check the effect on the next
    // line, and the event may live on the stack.
    void mouse(int i, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent event(type, QPointF(5, 5), icon(i)->mapToGlobal(QPointF(5, 5)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(icon(i), &event);
    }
    void hover(int i) { mouse(i, QEvent::MouseMove, Qt::NoButton); }
    // Only a press is sent, no release: the icons act on the press.
    void click(int i, Qt::MouseButton button = Qt::LeftButton) { mouse(i, QEvent::MouseButtonPress, button, button); }

    // Runs events until done() holds or the time is up.
    static bool waitUntil(const std::function<bool()> &done, int ms = 10000)
    {
        // Each round handles events for at most 20 ms and then asks again, so a condition that
        // comes true early ends the wait early.
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked once more rather than reporting the timeout, so a condition met in the last round
        // still counts.
        return done();
    }
};

// The argument 0 switches off, 1 switches on and 2 toggles. Other values, such as -1 and 7, change
// nothing and just report the present state.
TEST_F(StatusTest, SwitchesAndTheirCheckMarks)
{
    using Switch = bool (frmSession::*)(qint32);
    const struct {
        Switch member;
        const char *key;
    } switches[] = {
        {&frmSession::LOCAL_ECHO, "localecho"},
        {&frmSession::PAUSE_INCOMING_DATA, "pause"},
        {&frmSession::BROADCAST_COMMANDS, "broadcast"},
    };
    // Each step starts from the state the one before it left, so their order matters: after 0 and
    // 1 the first 2 gives false and the second gives true, which -1 and 7 then report unchanged.
    // The list ends switched off.
    const struct {
        qint32 nState;
        bool result;
    } steps[] = {{0, false}, {1, true}, {2, false}, {2, true}, {-1, true}, {7, true}, {0, false}, {-1, false}};
    for (const auto &s : switches) {
        for (const auto &step : steps) {
            // The returned value and the check marks in both menus must agree after every call,
            // also after one that only asks.
            EXPECT_EQ((w->*s.member)(step.nState), step.result) << s.key << " " << step.nState;
            EXPECT_EQ(windowTool("popProperties", s.key)->checked(), step.result) << s.key << " " << step.nState;
            EXPECT_EQ(mainTool("popSession", s.key)->checked(), step.result) << s.key << " " << step.nState;
        }
    }
    EXPECT_FALSE(session->bLocalEcho);
    // Scripts reach them by name.
    EXPECT_TRUE(automation::CBool(w->automationObject()->call(u"PAUSE_INCOMING_DATA", {Variant(2)})));
    // The script's 2 toggled the pause from off to on, and the call refreshed the icons itself:
    // icon 0 shows without UpdatePictureStatus().
    EXPECT_TRUE(w->state().bPauseIncomingData);
    EXPECT_EQ(shownIcons(), std::vector<int>{0});
}

// Several icons have more than one condition. The reconnect timer shows icon 7 only while the
// window is neither connected nor closing, and a connected session that is no server does not show
// icon 10.
TEST_F(StatusTest, IconsFollowTheState)
{
    SessionWindowState &st = w->stateForWrite();
    clsTimer &reconnect = w->timers().tmrAutoReconnect;
    const struct {
        const char *name;
        std::function<void()> set;
        std::vector<int> shown;
    } cases[] = {
        {"new window", [] {}, {}},
        {"pause, log, broadcast", [&] { st.bPauseIncomingData = true; session->bLogEnabled = true; st.bBroadcast = true; },
         {0, 3, 9}},
        {"pass, echo, reboot", [&] { st.bPassMode = true; session->bLocalEcho = true; st.bRebootCycle = true; }, {1, 2, 4}},
        // The keyboard's mark is in the main window's status bar.
        {"tracking off, keyboard", [&] { st.bNewLineTracking = false; st.bKeyboardHooked = true; }, {5}},
        {"paced text waiting", [&] { st.TransmissionTimer = std::make_unique<clsTimer>();
                                     // Icon 6 needs a running timer and a non-empty Tag. The two
                                     // cases after this one leave out one condition each and
                                     // expect no icon.
                                     st.TransmissionTimer->setTag(Variant(QStringLiteral("rest")));
                                     st.TransmissionTimer->setEnabled(true); }, {6}},
        {"timer stopped with text", [&] { st.TransmissionTimer = std::make_unique<clsTimer>();
                                          st.TransmissionTimer->setTag(Variant(QStringLiteral("rest"))); }, {}},
        {"running timer, nothing waits", [&] { st.TransmissionTimer = std::make_unique<clsTimer>();
                                               st.TransmissionTimer->setEnabled(true); }, {}},
        {"reconnect pending", [&] { reconnect.setEnabled(true); }, {7}},
        {"reconnect while connected", [&] { reconnect.setEnabled(true); st.cnConnectionState = 1; }, {}},
        {"reconnect while closing", [&] { reconnect.setEnabled(true); st.bClosing = true; }, {}},
        {"connected, not a server", [&] { session->bConnected = true; }, {}},
    };
    // Each case only sets what it needs on top of a new window's state. Whatever it sets has to be
    // undone at the end of the round, or its icon would turn up in the cases that follow.
    for (const auto &c : cases) {
        c.set();
        // The cases write the state directly, which changes no icon until this call.
        w->UpdatePictureStatus();
        EXPECT_EQ(shownIcons(), c.shown) << c.name;
        // The keyboard hook has no icon in the window's column; its mark is a tool in the main
        // window's status bar and is checked in every case.
        EXPECT_EQ(mainTool("StatusBar", "keyboardhook")->visible(), st.bKeyboardHooked) << c.name;
        // Back to a new window's state.
        st.bPauseIncomingData = st.bBroadcast = st.bPassMode = st.bRebootCycle = st.bKeyboardHooked = false;
        st.bClosing = false;
        st.bNewLineTracking = true;
        st.cnConnectionState = 0;
        session->bLogEnabled = session->bLocalEcho = session->bConnected = false;
        st.TransmissionTimer.reset();
        reconnect.setEnabled(false);
    }
    // The loop resets the state after its last update, so one more is needed before the column can
    // be seen to be empty.
    w->UpdatePictureStatus();
    EXPECT_TRUE(shownIcons().empty());
    EXPECT_FALSE(mainTool("StatusBar", "keyboardhook")->visible());
}

TEST_F(StatusTest, IconsStandInOneColumnAtBothDockings)
{
    w->subWindow()->resize(640, 420);
    SessionWindowState &st = w->stateForWrite();
    st.bPauseIncomingData = true;
    st.bBroadcast = true;
    session->bLogEnabled = true;
    CommandBand *tbS = windowBar().band("tbS");
    // Moving the band from top to bottom changes where the column begins, while the distance
    // between icons stays the same.
    for (const int area : {int(CommandBand::DockTop), int(CommandBand::DockBottom)}) {
        tbS->setDockingArea(area);
        // The icon places depend on the docking and on the view's width, so the bars are laid out
        // before the icons are placed.
        windowBar().recalcLayout();
        w->UpdatePictureStatus();
        // All distances are in twips. Docked at the top, icons 0, 3 and 9 stand at 500, 850 and
        // 1200; docked at the bottom, at 150, 500 and 850.
        const int first = area == CommandBand::DockTop ? 500 : 150;
        const int left = twips::fromPixelsX(w, w->RT()->width()) - 700;
        int n = 0;
        for (int i : {0, 3, 9}) {
            // n counts the icons shown, not their indexes, so hidden icons leave no gap. The
            // tolerance of 15 twips is one pixel at 96 dpi and absorbs the rounding to whole
            // pixels.
            EXPECT_NEAR(twips::fromPixelsY(w, icon(i)->y()), first + 350 * n++, 15) << area << " " << i;
            EXPECT_NEAR(twips::fromPixelsX(w, icon(i)->x()), left, 15) << area << " " << i;
            EXPECT_EQ(icon(i)->size(), QSize(22, 22));
        }
    }

    // The entry that resumes new-line tracking shows exactly while tracking is off.
    CommandTool *windowResume = windowTool("popMain", "resumenewlinetracking");
    CommandTool *mainResume = mainTool("popSession", "resumenewlinetracking");
    EXPECT_FALSE(windowResume->visible());
    EXPECT_FALSE(mainResume->visible());
    st.bNewLineTracking = false;
    // The flag was written directly, so the menu entries follow only after this call. The click on
    // icon 5 below needs no such call: it resumes tracking and refreshes icon and entries itself.
    w->UpdatePictureStatus();
    EXPECT_TRUE(windowResume->visible());
    EXPECT_TRUE(mainResume->visible());
    click(5);
    EXPECT_TRUE(w->state().bNewLineTracking);
    EXPECT_FALSE(windowResume->visible());
    EXPECT_FALSE(mainResume->visible());
    EXPECT_TRUE(icon(5)->isHidden());
}

TEST_F(StatusTest, TipsOnHover)
{
    const QString crlf = "\r\n";
    // The tip of icon 3 takes the log file's path from the window state, so this has to be set
    // before the hover.
    w->stateForWrite().sCurrentLogFile = "/data/Log Files/router [003].log";
    // None of these states is switched on, so the icons are hidden while they are hovered; the tip
    // depends on the icon's index alone.
    const struct {
        int index;
        QString text;
    } tips[] = {
        {0, "All incoming data has been paused." + crlf + crlf + "(Click this icon to resume incoming data.)"},
        {3, "This session data is actively being logged to file:" + crlf + "/data/Log Files/router [003].log" + crlf
                + crlf + "(Click this icon to open the log file.)"},
        {4, "Rebooting Cycle in Progress."},
        {5, "New line tracking is currently." + crlf + crlf + "(Click this icon to resume new line tracking.)"},
        {6, "Buffing Output Bytes" + crlf + crlf + "(Click this icon to abort transmission.)"},
        {7, "This session will attempt to reconnect to the host within 30 seconds."},
        {8, "Keyboard input is being redirected to terminal session." + crlf + crlf
                + "(Program hotkeys may not be functional since keystrokes" + crlf
                + "for special keys are being sent to the connected terminal session.)"},
        {9, "All commands transmitted to this terminal session are also being broadcast to all other open terminal "
            "sessions." + crlf + crlf + "(Click this icon to disable transmission broadcasting.)"},
    };
    for (const auto &t : tips) {
        hover(t.index);
        BalloonTooltip *tip = CurrentBalloonTooltip();
        ASSERT_NE(tip, nullptr) << t.index;
        EXPECT_EQ(tip->text(), t.text) << t.index;
        // The tip must belong to the hovered icon, so that it points at that one and not at the
        // window.
        EXPECT_EQ(tip->control(), icon(t.index));
        EXPECT_FALSE(tip->isCentred());
    }
    // The same icon again, or with a button held: no new tip.
    BalloonTooltip *last = CurrentBalloonTooltip();
    // The loop ended on icon 9, so this is a repeated hover. Real mouse moves come in quick
    // succession, and a new tip for each would make it flicker.
    hover(9);
    mouse(2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(CurrentBalloonTooltip(), last);
    // Back after another icon: given again.
    hover(1);
    // Icon 1 is now the last one with a tip, so the next hover over 9 counts as a change and makes
    // a new tip object.
    EXPECT_TRUE(CurrentBalloonTooltip()->text().startsWith("Pass mode is currently enabled."));
    hover(9);
    EXPECT_NE(CurrentBalloonTooltip(), last);
    EXPECT_TRUE(CurrentBalloonTooltip()->text().startsWith("All commands transmitted"));
    EXPECT_EQ(w->state().nLastTipIcon, 9);
}

// For each icon the case switches its state on, a middle click must leave it alone, and a left
// click must end the state and hide the icon without a further update.
TEST_F(StatusTest, Clicks)
{
    SessionWindowState &st = w->stateForWrite();
    clsTimer &rc = w->timers().tmrRC;
    clsTimer &reconnect = w->timers().tmrAutoReconnect;
    // Set so that the last case can show that a click on icon 7 stops only the pending attempt:
    // the timer ends while the session's setting stays on.
    session->autoReconnect = true;
    const struct {
        int index;
        std::function<void()> set;
        std::function<bool()> done;
    } cases[] = {
        {0, [&] { w->PAUSE_INCOMING_DATA(1); }, [&] { return !st.bPauseIncomingData; }},
        {2, [&] { w->LOCAL_ECHO(1); }, [&] { return !session->bLocalEcho && !windowTool("popProperties", "localecho")->checked(); }},
        {9, [&] { w->BROADCAST_COMMANDS(1); }, [&] { return !st.bBroadcast && !mainTool("popSession", "broadcast")->checked(); }},
        {4, [&] { st.bRebootCycle = true; rc.setEnabled(true); rc.setTag(Variant(QStringLiteral("3"))); },
         [&] { return !rc.Enabled() && automation::CStr(rc.Tag()) == "0" && !st.bRebootCycle; }},
        {6, [&] { st.TransmissionTimer = std::make_unique<clsTimer>();
                  // The click stops the timer and empties its Tag but keeps the object, so the
                  // check can still read both from TransmissionTimer.
                  st.TransmissionTimer->setTag(Variant(QStringLiteral("rest")));
                  st.TransmissionTimer->setEnabled(true); },
         [&] { return !st.TransmissionTimer->Enabled() && automation::CStr(st.TransmissionTimer->Tag()).isEmpty(); }},
        {7, [&] { reconnect.setEnabled(true); }, [&] { return !reconnect.Enabled() && session->autoReconnect; }},
    };
    for (const auto &c : cases) {
        c.set();
        // Needed for the cases that write flags and timers directly; those that go through a
        // switch method have refreshed the icons already.
        w->UpdatePictureStatus();
        ASSERT_FALSE(icon(c.index)->isHidden()) << c.index;
        click(c.index, Qt::MiddleButton);
        EXPECT_FALSE(icon(c.index)->isHidden()) << c.index << ": the middle button does nothing";
        click(c.index);
        EXPECT_TRUE(c.done()) << c.index;
        EXPECT_TRUE(icon(c.index)->isHidden()) << c.index;
    }

    // Right clicks pop up the log menu on icon 3 and the properties menu elsewhere.
    QMenu *popLog = windowBar().band("popLog")->menu();
    QMenu *popProperties = windowBar().band("popProperties")->menu();
    // The menu must open without blocking: the click returns at once and the test goes on while
    // the menu is up.
    click(3, Qt::RightButton);
    EXPECT_TRUE(popLog->isVisible());
    // Closed by hand before the next click, so that each visibility check sees only the menu that
    // click opened.
    popLog->hide();
    click(0, Qt::RightButton);
    EXPECT_TRUE(popProperties->isVisible());
    EXPECT_FALSE(popLog->isVisible());
    popProperties->hide();
    // On icon 3 the left button opens the same log menu as the right one.
    click(3);
    EXPECT_TRUE(popLog->isVisible());
    popLog->hide();
}

TEST_F(StatusTest, TcpServerClientIconWithRealPeers)
{
    QTemporaryDir dir;
    // The window's own listening link, listening on a port of the system's choice.
    session->TCPLocalAddress = "127.0.0.1";
    // Port 0 lets the system choose; the real number is read from listeningPort() once the link is
    // open.
    session->TCPLocalPort = 0;
    w->connection().linkFor(16)->open(*session);
    // Stops the test before the next line would dereference an empty pointer.
    ASSERT_TRUE(w->connection().tcpListener());
    transports::TcpListener &listener = *w->connection().tcpListener();
    ASSERT_TRUE(listener.isListening()) << listener.errorText().toStdString();
    session->bConnected = true;

    // A click with no client does nothing.
    click(10);
    EXPECT_TRUE(listener.isListening());
    EXPECT_TRUE(icon(10)->isHidden());

    // Created before the client starts, so that the accepted signal cannot be missed.
    QSignalSpy accepted(&listener, &transports::TcpListener::clientAccepted);
    const quint16 source = peers::freeLoopbackPort();
    // A port above 32767 would come out wrong in the tip if it passed through a signed 16-bit
    // number.
    ASSERT_GT(source, 32767);
    peers::PeerProcess client;
    QString error;
    // The two -d options make socat log notices, among them the end of a stream, which the check
    // for EOF reads below. With -u the client only reads from the socket, so it ends when the
    // server closes the connection.
    ASSERT_TRUE(client.start("socat",
                             {"-d", "-d", "-u",
                              QString("TCP:127.0.0.1:%1,sourceport=%2").arg(listener.listeningPort()).arg(source),
                              "STDOUT"},
                             dir.path() + "/client.log", &error))
        << error.toStdString();
    ASSERT_TRUE(accepted.wait(10000)) << client.logText().toStdString();
    // Called by hand so that the check does not depend on the window having refreshed its icons by
    // now.
    w->UpdatePictureStatus();
    EXPECT_EQ(shownIcons(), std::vector<int>{10});
    hover(10);
    EXPECT_EQ(CurrentBalloonTooltip()->text(),
              QString("A TCP client is connected to this socket server on port: %1\r\n\r\n"
                      " TCP Client Address: \t127.0.0.1\r\n TCP Client Port: \t\t%2\r\n\r\n"
                      "(Click this icon to disconnect this client.)")
                  .arg(listener.listeningPort())
                  .arg(source));

    // Disconnects the one client and hides the icon, while the listening socket stays open for
    // others.
    click(10);
    EXPECT_TRUE(icon(10)->isHidden());
    EXPECT_TRUE(listener.isListening());
    // The client sees the end of its stream and ends.
    EXPECT_TRUE(waitUntil([&] { return !client.isRunning(); })) << client.logText().toStdString();
    EXPECT_TRUE(client.logText().contains("EOF")) << client.logText().toStdString();

    // The listener takes the next one.
    peers::PeerProcess next;
    ASSERT_TRUE(next.start("socat", {"-u", QString("TCP:127.0.0.1:%1").arg(listener.listeningPort()), "STDOUT"},
                           dir.path() + "/next.log", &error))
        << error.toStdString();
    // wait() needs a new signal after the call, so the first client's signal, already recorded,
    // does not satisfy it.
    ASSERT_TRUE(accepted.wait(10000)) << next.logText().toStdString();
    EXPECT_TRUE(listener.isClientConnected());
    w->UpdatePictureStatus();
    EXPECT_FALSE(icon(10)->isHidden());
    next.stop();
}

// Stands in a script's way: records what it was given and whether the panel showed then.
class PanelProbe : public automation::DispatchObject
{
public:
    // The panel is only observed, not owned, and must outlive the probe's last call.
    explicit PanelProbe(QFrame *panel) : panel(panel) {}
    QString className() const override { return "Probe"; }
    // Every name resolves to the same member, so the script may call the probe by any method name.
    automation::DispId memberId(QStringView) const override { return 1; }
    Variant invoke(automation::DispId, int, automation::Arguments args) override
    {
        // The first argument is read without a check, so the script has to pass one.
        messages << automation::CStr(args[0]);
        // Taken during the call, because afterwards the panel is shown and the order could no
        // longer be told.
        panelShown << !panel->isHidden();
        return {};
    }
    QFrame *panel;
    QStringList messages;
    QList<bool> panelShown;
};

// PostError() first calls the script's handler, then hides the dial frame, fills and places the
// panel, and beeps. The panel must appear whether the handler exists, is missing or fails.
TEST_F(StatusTest, ErrorPanel)
{
    SessionWidgets &ws = w->widgets();
    SessionWindowState &st = w->stateForWrite();
    auto *probe = new PanelProbe(ws.frameError);
    // This reference keeps the probe alive, so the raw pointer can be read up to the end of the
    // test.
    automation::ObjectRef keep(probe);
    st.PostProcessingScriptHost = std::make_unique<script::ScriptControl>();
    ASSERT_TRUE(st.PostProcessingScriptHost->setLanguage("VBScript"));
    st.PostProcessingScriptHost->addObject("Probe", keep);
    ASSERT_TRUE(st.PostProcessingScriptHost->addCode("Sub Host_ConnectionError(m)\n Probe.Seen m\nEnd Sub\n"));
    // The window calls the handler only while this flag is set; adding the code alone does not set
    // it here.
    st.bHasHostConnectionError = true;
    // Shown first so that the check below proves that PostError() hides it.
    ws.frameDial->show();

    QMdiSubWindow *sub = w->subWindow();
    const auto beeps = [&] {
        return std::count_if(prompts.shown().begin(), prompts.shown().end(),
                             [](const ui::ScriptedPrompts::Shown &s) { return s.kind == "beep"; });
    };
    // Narrower than the panel, and as low as the window may be (it keeps rows of its view in
    // sight).
    sub->resize(200, 100);
    w->PostError("Connection refused\r\nby 127.0.0.1");
    EXPECT_EQ(probe->messages, QStringList{"Connection refused\r\nby 127.0.0.1"});
    // The handler ran while the panel was still hidden, so the script hears of the error before
    // the user sees it.
    EXPECT_EQ(probe->panelShown, QList<bool>{false});
    EXPECT_FALSE(ws.frameError->isHidden());
    EXPECT_TRUE(ws.frameDial->isHidden());
    // Centring a panel wider than the window would give a negative position; it is held at 0 so
    // that its left edge stays in view.
    EXPECT_EQ(ws.frameError->x(), 0);
    // The window may refuse a height of 100, so the expectation uses the height it really has. A
    // frame 300 high with a panel 200 high would give 150 - 100 = 50.
    const int low = sub->frameGeometry().height();
    EXPECT_EQ(ws.frameError->y(), low < ws.frameError->height() ? 0 : low / 2 - ws.frameError->height() / 2);
    EXPECT_EQ(ws.txtErrorMessage->toPlainText(), "Connection refused\nby 127.0.0.1");
    // Two blocks show that CRLF counts as one line break; a separate break for the carriage return
    // would make three.
    EXPECT_EQ(ws.txtErrorMessage->document()->blockCount(), 2);
    EXPECT_EQ(ws.lblSessionName->text(), w->SessionName);
    EXPECT_EQ(beeps(), 1);

    // A second error refills and places again, and beeps again.
    sub->resize(800, 600);
    w->PostError("second");
    const QRect outer = sub->frameGeometry();
    // With room on all sides the panel is centred on the window's outer frame, computed in twips.
    // The tolerance of 15 allows for the rounding to pixels.
    const double left = twips::fromPixelsX(w, outer.width()) / 2.0 - twips::fromPixelsX(w, ws.frameError->width()) / 2.0;
    const double top = twips::fromPixelsY(w, outer.height()) / 2.0 - twips::fromPixelsY(w, ws.frameError->height()) / 2.0;
    EXPECT_NEAR(twips::fromPixelsX(w, ws.frameError->x()), left, 15);
    EXPECT_NEAR(twips::fromPixelsY(w, ws.frameError->y()), top, 15);
    EXPECT_EQ(ws.txtErrorMessage->toPlainText(), "second");
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(probe->messages.size(), 2);

    // OK hides the panel and keeps the text.
    ws.cmdErrorOK->click();
    EXPECT_TRUE(ws.frameError->isHidden());
    EXPECT_EQ(ws.txtErrorMessage->toPlainText(), "second");

    // Without the entry point no call; a failing one still leaves the panel shown.
    st.bHasHostConnectionError = false;
    // With the flag off the script is not called, so the count stays at 2, yet the panel opens as
    // before.
    w->PostError("third");
    EXPECT_EQ(probe->messages.size(), 2);
    EXPECT_FALSE(ws.frameError->isHidden());
    // Hides the panel again, so that finding it shown after the next error is the work of that
    // call.
    w->CloseError();
    // Adding a procedure of the same name replaces the earlier one, so the handler now fails with
    // a division by zero.
    ASSERT_TRUE(st.PostProcessingScriptHost->addCode("Sub Host_ConnectionError(m)\n x = 1 / 0\nEnd Sub\n"));
    st.bHasHostConnectionError = true;
    w->PostError("fourth");
    EXPECT_FALSE(ws.frameError->isHidden());
    EXPECT_EQ(ws.txtErrorMessage->toPlainText(), "fourth");
    // The recorded error proves that the handler ran and failed; without it the test could pass
    // with the handler never called.
    EXPECT_NE(st.PostProcessingScriptHost->error().number, 0);
}

// State 0 marks disconnect and 1 marks connect, each putting its picture on the session menu's
// entry. State 2 only removes the marks, and 4 also hides the entry.
TEST_F(StatusTest, ConnectionMenuOnTheMainBar)
{
    CommandTool *connection = mainTool("popSession", "connection");
    CommandTool *connect = mainTool("popConnection", "connect");
    CommandTool *disconnect = mainTool("popConnection", "disconnect");
    CommandTool *autoreconnect = mainTool("popConnection", "autoreconnect");
    // The cache key identifies a pixmap's contents, so equal keys mean that the same picture is in
    // use.
    const qint64 connectPicture = connect->picture(0).cacheKey();
    const qint64 disconnectPicture = disconnect->picture(0).cacheKey();
    // If both pictures were the same, the picture checks below would prove nothing.
    ASSERT_NE(connectPicture, disconnectPicture);

    // The steps build on each other. States 2 and 4 set no picture, so the expected one is
    // whatever the step before left: connect after state 1, disconnect after state 0.
    const struct {
        qint32 cnState;
        qint16 autoReconnect;
        bool visible, connectMark, disconnectMark;
        qint64 picture;
    } steps[] = {
        {0, 0, true, false, true, disconnectPicture},
        {1, -1, true, true, false, connectPicture},
        {4, -1, false, false, false, connectPicture},   // hidden, pictures kept
        {0, 0, true, false, true, disconnectPicture},   // shown again
        {2, -1, true, false, false, disconnectPicture}, // marks gone, nothing else but autoreconnect
        {4, -1, false, false, false, disconnectPicture},
    };
    for (const auto &s : steps) {
        UpdateConnectionMenu(s.cnState, s.autoReconnect);
        EXPECT_EQ(connection->visible(), s.visible) << s.cnState;
        EXPECT_EQ(connect->checked(), s.connectMark) << s.cnState;
        EXPECT_EQ(disconnect->checked(), s.disconnectMark) << s.cnState;
        EXPECT_EQ(connection->picture(0).cacheKey(), s.picture) << s.cnState;
        // The picture has to be replaced in slot 2 as well as in slot 0, or the entry would show
        // different pictures in different states.
        EXPECT_EQ(connection->picture(2).cacheKey(), s.picture) << s.cnState;
        // Any value other than 0 counts as on, here -1, and the mark follows in every step, even
        // while the entry is hidden.
        EXPECT_EQ(autoreconnect->checked(), s.autoReconnect != 0) << s.cnState;
    }
}

} // namespace
