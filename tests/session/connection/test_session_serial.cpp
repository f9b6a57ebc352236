/*
 * Drives session windows over serial ports and modems without hardware, and checks what arrives at
 * each end, what the window shows and which timers run. Plain serial tests put a pty pair behind a
 * COM number: the session opens one end and the test plays the device on the other. Modem tests
 * use a scripted modem that answers dial commands and rings. Session timers are ticked by hand, so
 * received data moves when a test ticks the poll, while port and modem events arrive through the
 * Qt event loop. A test therefore opens the window, connects it with CONNECTION_STATE(1), then
 * alternates ticks with bounded waits.
 */
#include "ModemSessionFixture.h"

#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandTool.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "session/connection/SessionSerial.h"
#include "session/connection/frmPassMode.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/TestModem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <unistd.h>

using transports::SerialControl;
using transports::SerialPortMap;

namespace {

// COM numbers that SetUp maps to the two pty pairs. The tests use 250 as a number with no device
// behind it, so it must stay unmapped.
constexpr int kPort = 41;
constexpr int kPassPort = 42;

// The byte at offset i has the value i, so the string holds NUL, CR, LF and the XON and XOFF
// characters, which a tty outside raw mode could swallow or change.
QByteArray allBytes()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    return all;
}

// Reads what arrives on a raw tty until it holds size bytes or the bound runs out.
QByteArray readTty(int fd, qsizetype size)
{
    // The inner loop drains the tty until read gives 0 or -1, so fd must not block when it is
    // empty. With size 0 the condition holds at the first check: the call returns at once with
    // whatever was already waiting, which the tests use to show that nothing arrived.
    QByteArray got;
    (void)QTest::qWaitFor([&] {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            got.append(buf, n);
        return got.size() >= size;
    }, 5000);
    return got;
}

} // namespace

TEST(SessionSerialTexts, SettingsEventNamesAndTimes)
{
    // Parity is an index: 0 gives n, 1 gives e and 2 gives o. An index outside the known ones,
    // such as 7 or -1 here, drops the letter together with its comma.
    EXPECT_EQ(SessionSerial::settingsText(9600, 2, 8, 2), "9600,o,8,2");
    EXPECT_EQ(SessionSerial::settingsText(115200, 1, 7, 1), "115200,e,7,1");
    EXPECT_EQ(SessionSerial::settingsText(9600, 7, 8, 1), "9600,8,1");
    EXPECT_EQ(SessionSerial::settingsText(300, -1, 5, 1), "300,5,1");
    // Two codes share one name, and a code without a name falls back to its number.
    EXPECT_EQ(SessionSerial::GetEventStr(1006), "EV_OVERRUN_ERROR");
    EXPECT_EQ(SessionSerial::GetEventStr(1008), "EV_OVERRUN_ERROR");
    EXPECT_EQ(SessionSerial::GetEventStr(2001), "SCOMM_ER_RXFAILED");
    EXPECT_EQ(SessionSerial::GetEventStr(99), "Event: 99");
    // 125 seconds are 2 * 60 + 5, and 7200 are exactly two hours.
    EXPECT_EQ(SessionSerial::timeRemaining(125), "00:02:05");
    EXPECT_EQ(SessionSerial::timeRemaining(7200), "02:00:00");
}

// Sessions on socat pty pairs mapped as COM41 and COM42.
class SessionSerialTest : public ReceiveFixture
{
protected:
    // The pty pairs must be running before their paths can be mapped and their far ends opened. A
    // failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ReceiveFixture::SetUp();
        QString error;
        ASSERT_TRUE(main.start(&error)) << error.toStdString();
        ASSERT_TRUE(pass.start(&error)) << error.toStdString();
        SerialPortMap::setMappings({{kPort, main.endA()}, {kPassPort, pass.endA()}});
        mainFar = peers::openRawTty(main.endB());
        passFar = peers::openRawTty(pass.endB());
        ASSERT_GE(mainFar, 0);
        ASSERT_GE(passFar, 0);
    }
    // The base teardown runs first, while the far ends are still open and the COM numbers still
    // mapped. The pty pairs themselves go last, with the fixture's members.
    void TearDown() override
    {
        ReceiveFixture::TearDown();
        ::close(mainFar);
        ::close(passFar);
        // The mapping is set through a static call and not held by the fixture, so it has to be
        // emptied here or it would reach into the next test.
        SerialPortMap::setMappings({});
    }
    // Gives a window that is set up but not yet connected. The edit runs after the defaults, so a
    // test can override any of them, the port and connection method included.
    frmSession *serialWindow(const std::function<void(clsSession &)> &edit = {})
    {
        return openWindow([&](clsSession &s) {
            s.ConnectionMethod = 1;
            s.ComPort = kPort;
            s.ComBaud = 115200;
            s.ComParity = 0;
            s.ComDataBits = 8;
            s.ComStopBits = 1;
            s.passComPort = kPassPort;
            s.passComBaud = 9600;
            s.passComDataBits = 8;
            s.passComStopBits = 1;
            if (edit)
                edit(s);
        });
    }
    // Ticks the serial poll until the window has received size bytes in all.
    bool pollUntil(frmSession *w, qsizetype size)
    {
        // The size is compared with everything recorded for the window so far, not with what this
        // call adds. A test that counts afresh calls forget(w) first.
        return QTest::qWaitFor([&] {
            timers->tick(60);
            return receivedJoined(w).size() >= size;
        }, 5000);
    }

    peers::SocatPtyPair main, pass;
    // Stay at -1 if SetUp fails before opening them; close(-1) then merely returns an error.
    int mainFar = -1, passFar = -1;
};

// RS232 on a pty: the connected look, every byte value both ways, the null filter and the
// reversed line ends, a reopen with new settings.
TEST_F(SessionSerialTest, Rs232CarriesEveryByte)
{
    frmSession *w = serialWindow();
    record(w);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    EXPECT_TRUE(w->objSession->bConnected);
    EXPECT_TRUE(w->timers().tmrPoll.Enabled());
    EXPECT_EQ(surfaceColours(w), allSurfaces(0x102030, 0x00F0E0));
    SerialControl &com = part(w).COM();
    EXPECT_EQ(com.settings(), "115200,n,8,1");

    const QByteArray all = allBytes();
    // From the device to the session: the bytes wait in the pty until pollUntil ticks the poll
    // timer.
    ASSERT_EQ(::write(mainFar, all.constData(), all.size()), all.size());
    ASSERT_TRUE(pollUntil(w, 256));
    EXPECT_EQ(receivedJoined(w), all);
    ASSERT_TRUE(com.send(all));
    EXPECT_EQ(readTty(mainFar, 256), all);
    forget(w);

    w->objSession->FilterNullBytes = true;
    w->objSession->bFixReversedCRLF = true;
    // The length is given because the text starts with NUL and would otherwise end there. Of the 6
    // bytes the filter drops both NULs and the pair \n\r is turned round, which leaves the 4 bytes
    // a \r \n b.
    const QByteArray text("\0a\n\rb\0", 6);
    ASSERT_EQ(::write(mainFar, text.constData(), text.size()), text.size());
    ASSERT_TRUE(pollUntil(w, 4));
    EXPECT_EQ(receivedJoined(w), "a\r\nb");

    // A reopen takes the new settings.
    w->CONNECTION_STATE(0);
    EXPECT_FALSE(com.isPortOpen());
    w->objSession->ComBaud = 9600;
    w->objSession->ComParity = 2;
    w->objSession->ComStopBits = 2;
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    EXPECT_EQ(com.settings(), "9600,o,8,2");
    w->CONNECTION_STATE(0);
}

// Opening errors: a port held elsewhere (8005), RS485 on a pty, 4 data bits, a port with no
// device: state 0 and the disconnected look.
TEST_F(SessionSerialTest, OpeningErrors)
{
    // Holds the pass port open for the whole loop, so the first case finds it taken. The other
    // cases use different ports and are not affected.
    SerialControl holder;
    holder.setPortNumber(kPassPort);
    ASSERT_TRUE(holder.setPortOpen(true));
    struct Case {
        // One failing setup: the edit that spoils the default settings, and the text the error
        // panel must start with.
        const char *label;
        std::function<void(clsSession &)> edit;
        QString panel;
    };
    const Case cases[] = {
        {"in use", [](clsSession &s) { s.ComPort = kPassPort; },
         QString("Unable to connect to COM Port %1\r\nCom Port is already in use!").arg(kPassPort)},
        {"rs485", [](clsSession &s) { s.ConnectionMethod = 13; }, "Error Number: 8011\r\n"},
        {"4 data bits", [](clsSession &s) { s.ComDataBits = 4; }, "Error Number: 8010\r\n"},
        {"no device", [](clsSession &s) { s.ComPort = 250; }, "Error Number: 8002\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        frmSession *w = serialWindow(c.edit);
        // The return value is the state reached, so 0 reports the failure within the same call,
        // with no event wait.
        EXPECT_EQ(w->CONNECTION_STATE(1), 0);
        EXPECT_EQ(w->state().cnConnectionState, 0);
        EXPECT_FALSE(w->timers().tmrPoll.Enabled());
        EXPECT_EQ(surfaceColours(w), disconnectedColours());
        const QString panel = panelText(w);
        EXPECT_TRUE(panel.startsWith(c.panel)) << panel.toStdString();
        // Each case opens its own window; deleting it keeps its panel and port out of the next
        // case.
        delete w->subWindow();
    }
}

// The device goes away while open: the session ends and says so once.
TEST_F(SessionSerialTest, VanishedDeviceEndsTheSession)
{
    frmSession *w = serialWindow();
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    // Attached after the port is open, so the count covers just the events that follow the loss of
    // the device.
    QSignalSpy events(&part(w).COM(), &SerialControl::commEvent);
    main.stop();
    // No tick is given during this wait, so the end of the session must not depend on the poll
    // timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->state().cnConnectionState == 0; }, 5000));
    EXPECT_EQ(surfaceColours(w), disconnectedColours());
    EXPECT_FALSE(part(w).COM().isPortOpen());
    EXPECT_EQ(events.size(), 1);
    const QString panel = panelText(w);
    EXPECT_TRUE(panel.startsWith("Error Number: 8012\r\n")) << panel.toStdString();
}

// Pass-through: device text reaches the pass port and shows tagged; pass-port text reaches
// the device unchanged and never comes back; the switch and its failure.
TEST_F(SessionSerialTest, PassThrough)
{
    frmSession *w = serialWindow([](clsSession &s) {
        s.bEnablePassIdentify = true;
        s.sPassInput = "INP:";
        s.sPassOutput = "OUT:";
    });
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    // The session window and the main window each have their own pass mark, and both must follow
    // the mode.
    CommandTool *mark = w->widgets().abSession->tool("popProperties", "pass");
    EXPECT_TRUE(w->PASS_MODE(1));
    EXPECT_TRUE(part(w).comPass().isPortOpen());
    EXPECT_TRUE(mark->checked());
    EXPECT_TRUE(mainBar->tool("popSession", "pass")->checked());

    ASSERT_EQ(::write(mainFar, "text", 4), 4);
    // Device text is tagged with sPassInput. The view adds a separator after the prefix, so
    // \"INP:\" and \"text\" show as \"INP: : text\". One tick may come before the bytes do, hence
    // the repeated polling.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        timers->tick(60);
        return shown(w).contains("INP: : text");
    }, 5000)) << shown(w).toStdString();
    EXPECT_EQ(readTty(passFar, 4), "text");

    // Six bytes with a NUL in front and 0xFF at the end. If the null filter were applied on this
    // path, 5 bytes would reach the device and the wait below would run out.
    const QByteArray fromPass("\0pass\xff", 6);
    ASSERT_EQ(::write(passFar, fromPass.constData(), fromPass.size()), fromPass.size());
    w->objSession->FilterNullBytes = true;
    EXPECT_TRUE(readTty(mainFar, 0).isEmpty()) << "nothing moves before the poll";
    // Collected across ticks, since the text may arrive in several pieces and each readTty call
    // takes away what it returns.
    QByteArray atDevice;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        timers->tick(60);
        atDevice += readTty(mainFar, 0);
        return atDevice.size() >= 6;
    }, 5000));
    EXPECT_EQ(atDevice, fromPass) << "unchanged, the null filter is not for pass-through text";
    EXPECT_TRUE(shown(w).contains("OUT: : ")) << shown(w).toStdString();
    EXPECT_TRUE(readTty(passFar, 0).isEmpty()) << "never sent back";

    // -1 changes only the marks; toggling twice reopens; an unmappable port turns it off.
    EXPECT_TRUE(w->PASS_MODE(-1));
    // 2 toggles, and the return value is the new mode: off here, with the port closed, then on
    // again at the next call.
    EXPECT_FALSE(w->PASS_MODE(2));
    EXPECT_FALSE(part(w).comPass().isPortOpen());
    EXPECT_FALSE(mark->checked());
    EXPECT_TRUE(w->PASS_MODE(2));
    EXPECT_TRUE(part(w).comPass().isPortOpen());
    // Pass mode is on and its port open at this point. Asking for 1 again still opens with the
    // current settings, so the changed port number makes it fail and the mode ends up off.
    w->objSession->passComPort = 250;
    EXPECT_FALSE(w->PASS_MODE(1));
    EXPECT_FALSE(w->state().bPassMode);
    EXPECT_FALSE(mark->checked());
    const QString panel = panelText(w);
    EXPECT_TRUE(panel.endsWith("\r\nPass Mode Failed !")) << panel.toStdString();
    w->CONNECTION_STATE(0);
}

// The dial panel: left or top 0 where the window is smaller, else centred.
TEST_F(SessionSerialTest, DialPanelPlacement)
{
    // One size meant to be larger than the dial panel and one meant to be smaller, to reach both
    // branches of the placement below.
    for (const QSize size : {QSize(900, 600), QSize(150, 60)}) {
        frmSession *w = serialWindow([](clsSession &s) {
            s.ModemHayesDial = true;
            s.ModemTelephoneNumber = "5550100";
        });
        w->subWindow()->resize(size);
        // Lets the resize take effect before connecting, which is when the panel is placed.
        QApplication::processEvents();
        w->CONNECTION_STATE(1);
        QFrame *panel = w->widgets().frameDial;
        EXPECT_FALSE(panel->isHidden());
        // Both halves are rounded down separately. For a window 900 wide and a panel 301 wide this
        // gives 450 - 150 = 300, whereas halving the difference of 599 would give 299.
        const int left = w->width() < panel->width() ? 0 : w->width() / 2 - panel->width() / 2;
        const int top = w->height() < panel->height() ? 0 : w->height() / 2 - panel->height() / 2;
        EXPECT_EQ(panel->pos(), QPoint(left, top));
        EXPECT_EQ(w->widgets().lblModemName->text(), "Hayes-compatible Modem");
        EXPECT_TRUE(w->widgets().lblDialStatus->text().startsWith("Dialing: "));
        EXPECT_EQ(part(w).COM().initCommand(), "ATE0L1M0Q0V1&C1&D2&S1S0=0");
        w->CONNECTION_STATE(0);
        delete w->subWindow();
    }
}

// Dialling: BUSY ends the call on the error panel, CONNECT brings it up, a lost carrier
// just ends a dialled call.
TEST_F(SessionModemTest, DialledCalls)
{
    // The results are set per number before any dialling, so the modem has its answer ready
    // whichever call comes first.
    modem.setDialResult("5550100", "CONNECT 9600");
    modem.setDialResult("5550199", "BUSY");
    {
        frmSession *w = dialWindow("5550199");
        // The spy is attached before connecting so that no modem event can be missed. Connecting
        // returns 1 while the call is still being set up; the BUSY result comes later, as event
        // 34.
        QSignalSpy failed(&part(w).COM(), &SerialControl::modemEvent);
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        ASSERT_TRUE(waitEvent(failed, 34));
        EXPECT_EQ(w->state().cnConnectionState, 0);
        EXPECT_TRUE(w->widgets().frameDial->isHidden());
        EXPECT_FALSE(w->timers().tmrPoll.Enabled());
        const QString panel = panelText(w);
        EXPECT_TRUE(panel.startsWith("Unable to connect to number: " + part(w).COM().dialCommand() + "\r\n"))
            << panel.toStdString();
        delete w->subWindow();
    }
    frmSession *w = dialWindow("5550100");
    SerialControl &com = part(w).COM();
    QSignalSpy events(&com, &SerialControl::modemEvent);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    EXPECT_FALSE(w->widgets().frameDial->isHidden());
    EXPECT_EQ(w->widgets().lblDialStatus->text(), "Dialing: " + com.dialCommand());
    // Event 33 reports the connection. The dial panel must be visible before it and hidden after
    // it.
    ASSERT_TRUE(waitEvent(events, 33));
    EXPECT_TRUE(modem.commands().contains("ATE0L1M0Q0V1&C1&D2&S1S0=0"));
    EXPECT_TRUE(w->widgets().frameDial->isHidden());
    EXPECT_TRUE(w->timers().tmrPoll.Enabled());
    EXPECT_TRUE(w->timers().tmrModemPoll.Enabled());
    EXPECT_TRUE(w->state().bModemConnected);
    EXPECT_TRUE(w->objSession->bConnected);
    EXPECT_EQ(surfaceColours(w), allSurfaces(0x102030, 0x00F0E0));
    // Just the format is checked, as the value depends on how long the call took to come up.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(w->widgets().lblDialTimeRemaining->text()).hasMatch());

    // The far end hangs up: the carrier watch ends the call; no answering follows.
    modem.sendRaw("\r\nNO CARRIER\r\n");
    // The ticks of 250 run the carrier watch, which has to notice the lost carrier for the state
    // to drop to 0.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        timers->tick(250);
        return w->state().cnConnectionState == 0;
    }, 5000));
    EXPECT_FALSE(w->timers().tmrModemReListen.Enabled());
}

// The dialling panel's Cancel ends the call before the modem answers.
TEST_F(SessionModemTest, CancelEndsTheDial)
{
    modem.setDialResult("5550100", "CONNECT 9600");
    frmSession *w = dialWindow("5550100");
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    ASSERT_FALSE(w->widgets().frameDial->isHidden());
    // The modem is set to answer CONNECT, but the test does not wait between dialling and this
    // click. The visible panel asserted above shows that the call is still pending.
    w->widgets().cmdCancelDial->click();
    EXPECT_EQ(w->state().cnConnectionState, 0);
    EXPECT_TRUE(w->widgets().frameDial->isHidden());
}

// A Dial Up (Modem) session waiting for calls answers a RING; after a lost carrier it
// says so, waits and answers again at the re-listen tick.
TEST_F(SessionModemTest, AnsweringSession)
{
    frmSession *w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 14;
        s.modemIndex = 0;
        s.ModemListen = true;
    });
    SerialControl &com = part(w).COM();
    QSignalSpy events(&com, &SerialControl::modemEvent);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    EXPECT_EQ(w->widgets().lblDialStatus->text(), "Waiting for connection...");
    // The wait for a call is bounded too: 7200 seconds, or two hours.
    EXPECT_EQ(com.dialTimeout(), 7200);
    EXPECT_EQ(w->widgets().lblModemName->text(), "Test Modem");
    // Rings until the control, done with its init command, hears one.
    auto rang = [&] {
        // Searches all events so far for code 38, the ring, because other modem events may come
        // before it.
        for (const QList<QVariant> &e : events)
            if (e.at(0).toInt() == 38)
                return true;
        return false;
    };
    // It rings on while the control is busy with its init command, which a loaded machine
    // can delay for seconds.
    QElapsedTimer ringing;
    ringing.start();
    // Each round rings once and waits up to 250 ms for the event. The 30 second bound makes a ring
    // that is never heard fail the assertion below instead of looping for ever.
    while (!rang() && ringing.elapsed() < 30000) {
        modem.ring();
        (void)QTest::qWaitFor(rang, 250);
    }
    ASSERT_TRUE(rang());
    // The call may already be connected when this line runs, and the status text may have moved
    // on, so either outcome is accepted.
    EXPECT_TRUE(w->widgets().lblDialStatus->text() == "Ring detected...Connecting..."
                || w->state().bModemConnected);
    ASSERT_TRUE(waitEvent(events, 33));
    EXPECT_TRUE(w->state().bModemConnected);

    modem.sendRaw("\r\nNO CARRIER\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        timers->tick(250);
        return w->timers().tmrModemReListen.Enabled();
    }, 5000));
    EXPECT_EQ(w->widgets().lblDialStatus->text(), "Reinitializing modem...");
    EXPECT_FALSE(w->widgets().frameDial->isHidden());
    EXPECT_EQ(w->state().cnConnectionState, 0);
    // The port must be closed before the re-listen tick, because that tick opens it again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !com.isPortOpen(); }, 5000));
    ASSERT_TRUE(timers->tick(3000));
    EXPECT_FALSE(w->timers().tmrModemReListen.Enabled());
    EXPECT_EQ(w->state().cnConnectionState, 1);
    EXPECT_EQ(w->widgets().lblDialStatus->text(), "Waiting for connection...");
    w->CONNECTION_STATE(0);
}

// The pass-through settings dialog, driven through its controls.
TEST_F(SessionSerialTest, PassModeDialog)
{
    // This window is never connected. Its own port settings matter as the source the dialog copies
    // from, and passComPort 0 marks a session whose pass port has not been set up.
    frmSession *w = serialWindow([](clsSession &s) {
        s.ComPort = 3;
        s.ComBaud = 9600;
        s.ComParity = 1;
        s.ComDataBits = 7;
        s.ComStopBits = 1;
        s.ComFlowControl = 0;
        s.passComPort = 0;
        s.passComFlowControl = 2;
    });
    // The dialog is given a document id as well as the session, so the window is put in the
    // registry under that id before the dialog opens.
    const qint32 id = DocumentWindows.freeSlot();
    w->DocumentID = id;
    DocumentWindows.put(id, w);
    // The same session object the dialog works on, so what the dialog stores can be read here
    // directly.
    clsSession &s = *w->objSession;

    // First use: the session takes port 1 and its own port's settings at once.
    {
        frmPassMode dialog;
        dialog.OpenPassMode(w->objSession, id);
        EXPECT_EQ(s.passComPort, 1);
        EXPECT_EQ(s.passComBaud, 9600);
        EXPECT_EQ(s.passComParity, 1);
        EXPECT_EQ(s.passComDataBits, 7);
        EXPECT_EQ(s.passComStopBits, 1);
        EXPECT_EQ(s.passComFlowControl, 2) << "flow control is not copied";
        EXPECT_EQ(dialog.lblInput[0]->text(), "COM3");
        EXPECT_EQ(dialog.lblInput[2]->text(), "EVEN");
        EXPECT_EQ(dialog.lblInput[5]->text(), "NONE");
        // Each setting stands under its own heading.
        dialog.layout()->activate();
        const QStringList headings = {"Com Port:", "Baud Rate:", "Parity:", "Data:", "Stop:", "Flow Control:"};
        for (int i = 0; i < 6; ++i) {
            const QList<QLabel *> labels = dialog.lblInput[i]->parentWidget()->findChildren<QLabel *>();
            const auto heading = std::find_if(labels.begin(), labels.end(),
                                              [&](QLabel *l) { return l->text() == headings[i]; });
            ASSERT_NE(heading, labels.end()) << headings[i].toStdString();
            // Comparing x positions ties each value to its heading by layout, which the texts
            // alone would not show.
            EXPECT_EQ((*heading)->x(), dialog.lblInput[i]->x()) << headings[i].toStdString();
        }
        EXPECT_EQ(dialog.cboPort->currentText(), "COM1");
        EXPECT_EQ(dialog.cboParity->currentText(), "EVEN");
        EXPECT_EQ(dialog.txtInputPrefix->text(), "INP:");
        EXPECT_EQ(dialog.txtOutputPrefix->text(), "OUT:");
        EXPECT_FALSE(dialog.txtInputPrefix->isEnabled()) << "the boxes follow the cleared check box";

        // Disable after edits leaves the session as it was.
        dialog.cboBaud->setEditText("19200");
        dialog.cboParity->setCurrentIndex(3);
        dialog.chkIdentify->setChecked(true);
        EXPECT_TRUE(dialog.txtInputPrefix->isEnabled());
        dialog.cmdDisable->click();
        EXPECT_EQ(s.passComBaud, 9600);
        EXPECT_EQ(s.passComParity, 1);
        EXPECT_FALSE(s.bEnablePassIdentify);
        // The prefixes INP: and OUT: shown in the boxes are the dialog's defaults; the session's
        // own stay empty until Enable stores them.
        EXPECT_TRUE(s.sPassInput.isEmpty());
    }

    // Enable stores every field, the prefixes too while their boxes are disabled, then
    // applies them and switches pass mode on.
    frmPassMode dialog;
    dialog.OpenPassMode(w->objSession, id);
    // The port box holds a name, not a number: COM42 has to be stored as 42. This second dialog
    // starts with pass port 1, so the first-use copy no longer applies.
    dialog.cboPort->setEditText(QString("COM%1").arg(kPassPort));
    dialog.cboBaud->setEditText("19200");
    dialog.cboData->setEditText("8");
    dialog.cboStop->setEditText("2");
    dialog.cboParity->setCurrentIndex(2);
    dialog.cboFlow->setCurrentIndex(0);
    dialog.chkIdentify->setChecked(false);
    EXPECT_FALSE(dialog.txtOutputPrefix->isEnabled());
    dialog.cmdEnable->click();
    EXPECT_EQ(s.passComPort, kPassPort);
    EXPECT_EQ(s.passComBaud, 19200);
    EXPECT_EQ(s.passComDataBits, 8);
    EXPECT_EQ(s.passComStopBits, 2);
    EXPECT_EQ(s.passComParity, 2);
    EXPECT_EQ(s.passComFlowControl, 0);
    EXPECT_EQ(s.sPassInput, "INP:");
    EXPECT_EQ(s.sPassOutput, "OUT:");
    EXPECT_TRUE(w->state().bPassMode);
    // Parity index 2 becomes o, and the pass port opens although the session's main port was never
    // connected.
    EXPECT_EQ(part(w).comPass().settings(), "19200,o,8,2");
    w->PASS_MODE(0);
    // The registry is global, so the slot is freed before the fixture ends and no entry for this
    // window is left behind.
    DocumentWindows.clear(id);
}
