/*
 * Drives CONNECTION_STATE and the methods that apply the connected and disconnected states, and
 * checks what a user would see: colours, button picture, menu entries and timers. Most tests write
 * a starting state into a window, make one call and compare. The fixture's timers tick only by
 * hand, so an enabled timer stays enabled until it is checked. A socat echo server stands at the
 * far end of the raw TCP sessions.
 */
#include "ConnectionFixture.h"

#include "platform/transports/NetworkClient.h"
#include "platform/transports/SerialControl.h"
#include "session/connection/SessionLink.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/TestModem.h"

#include "platform/automation/Conversions.h"
#include "model/LogonMethods.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using transports::SerialControl;

namespace {

// The login prompt's count lives in its timer's tag. Tests put "2" there as a marker: "0"
// afterwards means the call reset it, "2" that it was left alone.
QString attempts(frmSession *w) { return automation::CStr(w->timers().tmrPromptLogin.Tag()); }

// A socat echo server on a free loopback port.
struct EchoPeer {
    // With fork, socat serves each connection in a child of its own, so one server lasts through
    // all rows of a table. The port is waited for only if the process started, which keeps the
    // first error.
    bool start(QString *error)
    {
        port = peers::freeLoopbackPort();
        return process.start("socat", {QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port), "EXEC:cat"},
                             dir.path() + "/socat.log", error)
               && process.waitForPort(port, 5000, error);
    }
    QTemporaryDir dir;
    peers::PeerProcess process;
    quint16 port = 0;
};

} // namespace

// The echo server is a member, so each test gets a fresh one, and it outlives the windows, which
// TearDown deletes before members are destroyed.
class ConnectionStateTest : public ConnectionFixture
{
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        QString error;
        ASSERT_TRUE(echo.start(&error)) << error.toStdString();
    }
    EchoPeer echo;
};

// Each request against each state a window can be in, on a raw TCP session.
TEST_F(ConnectionStateTest, RequestsAgainstStates)
{
    struct Case {
        int from, request, result;
        bool refreshed;
    };
    // Request 0 ends in state 0, 1 in state 1 and 4 in state 4, whatever came before. Requests 2
    // and 3 keep the state, and 5 swaps 0 and 1 but leaves 4. Only asking for 1 in state 1
    // refreshes nothing.
    const Case cases[] = {
        {0, 0, 0, true}, {1, 0, 0, true}, {4, 0, 0, true},
        {0, 1, 1, true}, {1, 1, 1, false}, {4, 1, 1, true},
        {0, 2, 0, true}, {1, 2, 1, true}, {4, 2, 4, true},
        {0, 3, 0, true}, {1, 3, 1, true}, {4, 3, 4, true},
        {0, 4, 4, true}, {1, 4, 4, true}, {4, 4, 4, true},
        {0, 5, 1, true}, {1, 5, 0, true}, {4, 5, 4, true},
    };
    for (const Case &c : cases) {
        const std::string label = "from " + std::to_string(c.from) + " request " + std::to_string(c.request);
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = 8;
            s.lPort = echo.port;
            s.autoReconnect = true;
        });
        // Only the number is written: a row that starts from 1 has no connection behind it.
        w->stateForWrite().cnConnectionState = c.from;
        w->timers().tmrPromptLogin.setTag(automation::Variant(QStringLiteral("2")));
        // Switched off first, so finding it on afterwards shows that the call did it; the session
        // asks for reconnecting.
        w->timers().tmrAutoReconnect.setEnabled(false);

        EXPECT_EQ(w->CONNECTION_STATE(c.request), c.result) << label;
        EXPECT_EQ(w->state().cnConnectionState, c.result) << label;
        EXPECT_EQ(attempts(w), c.refreshed ? "0" : "2") << label;
        EXPECT_EQ(w->timers().tmrAutoReconnect.Enabled(), c.refreshed) << label;
        // The picture goes with the state, not with the action on offer: "disconnect" in state 0,
        // "connect" in state 1. State 4 is left out of this check.
        if (c.refreshed && c.result != 4) {
            EXPECT_EQ(buttonPicture(w), c.result == 0 ? "disconnect" : "connect") << label;
            EXPECT_EQ(connectOffered(w), c.result == 0) << label;
        }
        if (c.refreshed) {
            EXPECT_TRUE(w->widgets().abSession->tool("popConnection", "autoreconnect")->checked()) << label;
        }
        // Of the six rows that end in state 1, four open a connection: 0 to 1 by request 1 or 5, 4
        // to 1, and request 2 in state 1. Request 3 in state 1 refreshes without opening, and
        // request 1 there does nothing.
        const bool opened = c.result == 1 && c.refreshed && !(c.from == 1 && c.request == 3);
        EXPECT_EQ(w->objSession->bConnected, opened) << label;
        w->CONNECTION_STATE(0);
        delete w->subWindow();
    }
}

// A failing open ends in state 0 with the disconnected look and leaves bConnected and the
// timers as they were.
TEST_F(ConnectionStateTest, ErrorsEndDisconnected)
{
    // Port 0 lets the system choose a free port. The listener holds it until the test ends, so the
    // first row's own listen on it must fail.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
    struct Case {
        const char *label;
        std::function<void(clsSession &)> edit;
    };
    // Names under .invalid are reserved and never resolve, so the second row fails on any network.
    const Case cases[] = {
        {"port in use", [&](clsSession &s) { s.ConnectionMethod = 16; s.TCPLocalAddress = "*"; s.TCPLocalPort = taken.serverPort(); }},
        {"unresolvable name", [](clsSession &s) { s.ConnectionMethod = 15; s.UDPRemoteAddress = "no-such-host.invalid"; s.UDPRemotePort = 9; }},
        {"unknown method", [](clsSession &s) { s.ConnectionMethod = 42; }},
    };
    for (const Case &c : cases) {
        frmSession *w = openWindow([&](clsSession &s) {
            c.edit(s);
            // Set beforehand, so that the check below can tell a value left alone from one that
            // was cleared.
            s.bConnected = true;
            s.autoReconnect = true;
        });
        // Starts from the connected look, so the disconnected colours found later must come from
        // the failed open.
        part(w).applyConnectedLook();
        w->timers().tmrPromptLogin.setTag(automation::Variant(QStringLiteral("2")));
        EXPECT_EQ(w->CONNECTION_STATE(1), 0) << c.label;
        EXPECT_EQ(w->state().cnConnectionState, 0) << c.label;
        EXPECT_EQ(surfaceColours(w), disconnectedColours()) << c.label;
        EXPECT_EQ(buttonPicture(w), "disconnect") << c.label;
        EXPECT_TRUE(connectOffered(w)) << c.label;
        EXPECT_TRUE(w->objSession->bConnected) << c.label;
        EXPECT_FALSE(w->timers().tmrAutoReconnect.Enabled()) << c.label;
        EXPECT_EQ(attempts(w), "2") << c.label;
        delete w->subWindow();
    }
}

// errorReport is static and gets all it needs as arguments, so this test needs no window.
TEST(ConnectionErrorReport, TextsByMethodAndNumber)
{
    using R = SessionConnection::ErrorReport;
    struct Case {
        int method, number;
        LogonMethodCode logon;
        int attempts;
        R::Kind kind;
        const char *text;
        bool reset, prompt;
    };
    // The same number reads differently by method: 8005 means a port in use for method 1 but gets
    // the general text for 14. For 30002 the logon and the attempts decide: 2 attempts still bring
    // the login prompt, 3 bring the panel and reset the counter, and a private key goes to the
    // panel even at 0.
    const Case cases[] = {
        {1, 8005, lmDisabled, 0, R::Panel, "Unable to connect to COM Port 3\r\nCom Port is already in use!", false,
         false},
        {13, 8002, lmDisabled, 0, R::Panel, "Error Number: 8002\r\nwhat", false, false},
        {14, 8005, lmDisabled, 0, R::Panel, "Connection Error: 8005\r\nwhat", false, false},
        {10, 30002, lmPasswordAtConnection, 2, R::LoginPrompt, "", false, true},
        {9, 30002, lmDisabled, 0, R::LoginPrompt, "", false, true},
        {11, 30002, lmPasswordAtConnection, 3, R::Panel, "Connection Error: 30002\r\nwhat", true, false},
        {10, 30002, lmPrivateKey, 0, R::Panel, "Connection Error: 30002\r\nwhat", true, false},
        {10, 30016, lmPasswordAtConnection, 0, R::AuthenticationBox, "Invalid Authentication Credentials: 30016\r\nwhat",
         true, true},
        {10, 30024, lmPrivateKey, 0, R::Panel,
         "Connection Error: 30024\r\nYou may have an invalid private key and/or passphrase.\r\nwhat", false, false},
        {10, 10061, lmPasswordAtConnection, 0, R::Panel, "Connection Error: 10061\r\nwhat", false, false},
        {0, 30016, lmPasswordAtConnection, 0, R::Panel, "Connection Error: 30016\r\nwhat", false, false},
        {15, 11001, lmDisabled, 0, R::Panel, "Connection Error: 11001\r\nwhat", false, false},
    };
    for (const Case &c : cases) {
        // The closing 3 is the port number that the first row's text shows as "COM Port 3".
        const R r = SessionConnection::errorReport(c.method, c.number, "what", c.logon, c.attempts, 3);
        const std::string label = std::to_string(c.method) + "/" + std::to_string(c.number);
        EXPECT_EQ(r.kind, c.kind) << label;
        EXPECT_EQ(r.text, c.text) << label;
        EXPECT_EQ(r.resetCounter, c.reset) << label;
        EXPECT_EQ(r.enablePromptLogin, c.prompt) << label;
    }
}

// While the window closes a connect ends at its completion: result 0, no colour and no
// menu changed.
TEST_F(ConnectionStateTest, ClosingWindowConnectReturnsZero)
{
    frmSession *w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 8;
        s.lPort = echo.port;
    });
    // Puts up a look that differs from both outcomes: its "reconnect" picture must still be there
    // after the call.
    part(w).applyConnectingLook();
    w->stateForWrite().bClosing = true;
    EXPECT_EQ(w->CONNECTION_STATE(1), 0);
    EXPECT_EQ(buttonPicture(w), "reconnect");
    EXPECT_FALSE(connectOffered(w));
    EXPECT_EQ(surfaceColours(w), disconnectedColours());
    EXPECT_FALSE(mainBar->tool("popConnection", "connect")->checked());
    // The connection is ended at the client itself, as the window already counts as closing.
    part(w).networkClient().disconnectFromHost();
}

// A failed connect in state 1 takes the window down (and keeps the prompt's count).
TEST_F(ConnectionStateTest, DisconnectedStateInStateOneTearsDown)
{
    frmSession *w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 8;
        s.lPort = echo.port;
    });
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    NetworkClient &client = part(w).networkClient();
    // The request returns before the TCP connection stands, so the test waits for the client to
    // report it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == NetworkClient::Connected; }, 5000));
    part(w).ApplyConnectedState();
    EXPECT_EQ(surfaceColours(w), allSurfaces(0x102030, 0x00F0E0));
    EXPECT_TRUE(w->timers().tmrAutoSendCommands.Enabled());
    // This has to follow the connect, which resets the count to "0".
    w->timers().tmrPromptLogin.setTag(automation::Variant(QStringLiteral("2")));

    // Unlike request 0 in the first table, which also ends in state 0, this path keeps the count
    // at "2".
    part(w).ApplyDisconnectedState();
    EXPECT_EQ(w->state().cnConnectionState, 0);
    EXPECT_EQ(client.state(), NetworkClient::Disconnected);
    EXPECT_EQ(surfaceColours(w), disconnectedColours());
    EXPECT_EQ(buttonPicture(w), "disconnect");
    EXPECT_TRUE(connectOffered(w));
    EXPECT_EQ(attempts(w), "2");
}

// The connected state's follow-ups by logon method; a connect that completes after a
// disconnect shows the look and starts nothing.
TEST_F(ConnectionStateTest, ConnectedStateStartsLogonOrCommands)
{
    struct Case {
        int state;
        LogonMethodCode logon;
        bool waitForPrompt, logonTimer, commandsTimer;
    };
    // A text logon starts the logon timer unless it must wait for a prompt, in which case neither
    // timer runs. The other logons go straight to the commands timer. In state 0 both timers stay
    // off.
    const Case cases[] = {
        {1, lmPasswordAsText, false, true, false},
        {1, lmPasswordAsText, true, false, false},
        {1, lmPasswordAtConnection, false, false, true},
        {1, lmDisabled, false, false, true},
        {0, lmPasswordAsText, false, false, false},
        {0, lmPasswordAtConnection, false, false, false},
    };
    for (const Case &c : cases) {
        frmSession *w = openWindow([&](clsSession &s) {
            s.SSHAuthenticationMethod = c.logon;
            s.bAutoLogonWaitForPrompt = c.waitForPrompt;
        });
        // The state is written by hand because ApplyConnectedState reads it to decide whether
        // anything may start; no connection is opened here.
        w->stateForWrite().cnConnectionState = c.state;
        part(w).ApplyConnectedState();
        EXPECT_EQ(w->timers().tmrAutoLogon.Enabled(), c.logonTimer);
        if (c.logonTimer) {
            // The tag tells the logon timer which step comes next, and the user name is the first.
            EXPECT_EQ(automation::CStr(w->timers().tmrAutoLogon.Tag()), "username");
        }
        EXPECT_EQ(w->timers().tmrAutoSendCommands.Enabled(), c.commandsTimer);
        EXPECT_EQ(buttonPicture(w), "connect");
        EXPECT_EQ(surfaceColours(w), allSurfaces(0x102030, 0x00F0E0));
        delete w->subWindow();
    }
}
