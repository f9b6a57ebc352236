/*
 * Drives session windows against local peers (xinetd services, socat, a listener that does not
 * answer) and checks what received bytes, failed connects and error codes do to them. A test opens
 * a window with the settings of one method, calls record before connecting, and then compares what
 * reached ReceiveData with what the window shows, calling forget between steps. Arrivals and
 * completions come through the event loop, so results are awaited with waitFor before they are
 * checked. The decisions about error texts are also checked as plain tables, without a window. The
 * xinetd peer is shared by the whole suite.
 */
#include "ReceiveFixture.h"

#include "platform/automation/AutomationError.h"
#include "platform/transports/NetworkClient.h"
#include "platform/transports/ServiceClient.h"
#include "platform/transports/TcpListener.h"
#include "platform/transports/UdpSocket.h"
#include "session/connection/SessionLink.h"
#include "session/connection/clsSSHFingerprintCache.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/SilentListener.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/XinetdPeer.h"
#include "model/LogonMethods.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>

using peers::TestAccount;

// Starts the shared services once for the suite and lets a test begin only if that worked. A start
// failure is kept as text in setupError and reported from SetUp, because a fatal failure there
// keeps the test body from running against services that are not up.
class ReceiveEventsTest : public ReceiveFixture
{
protected:
    static void SetUpTestSuite()
    {
        QString error;
        if (!TestAccount::ensure(&error)) {
            setupError = "test account: " + error;
            return;
        }
        xinetd = std::make_unique<peers::XinetdPeer>();
        xinetd->add(peers::XinetdPeer::internalService("echo", false));
        // The flag selects the datagram variant: the two services are looked up later as echo-tcp
        // and echo-udp.
        xinetd->add(peers::XinetdPeer::internalService("echo", true));
        xinetd->add(peers::XinetdPeer::externalService("shell", "/usr/sbin/in.rshd"));
        xinetd->add(peers::XinetdPeer::externalService("login", "/usr/sbin/in.rlogind"));
        if (!xinetd->start(&error))
            setupError = "xinetd: " + error;
    }
    static void TearDownTestSuite() { xinetd.reset(); }

    void SetUp() override
    {
        ReceiveFixture::SetUp();
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
    }

    // An echo client of socat connected to a window's TCP server.
    void startEchoClient(peers::PeerProcess &p, quint16 port, const QString &log)
    {
        // A failed ASSERT returns from this helper alone and the calling test goes on, so callers
        // wait for the connection afterwards.
        QString error;
        ASSERT_TRUE(p.start("socat", {QString("TCP:127.0.0.1:%1").arg(port), "EXEC:cat"}, path(log), &error))
            << error.toStdString();
    }

    static inline std::unique_ptr<peers::XinetdPeer> xinetd;
    static inline QString setupError;
};

// The received-text preparation of each source, against echo peers: what the window
// writes comes back through the source's own row of steps.
TEST_F(ReceiveEventsTest, PreparationRowsOfTheSources)
{
    struct Source {
        const char *label;
        int method;
        bool polled;        // the row collects in polled mode
        bool handsOnEmpty;  // an all-NUL text reaches ReceiveData empty
    };
    const Source sources[] = {
        {"raw TCP", 8, true, false},
        {"rsh", 3, false, true},
        {"UDP", 15, true, false},
        {"TCP server", 16, true, false},
    };
    for (const Source &src : sources) {
        SCOPED_TRACE(src.label);
        // Chosen anew for each source, so a server socket left from an earlier round cannot get in
        // the way.
        const quint16 serverPort = peers::freeLoopbackPort();
        // One set of settings serves all four sources; the method decides which of the ports and
        // addresses are used.
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = src.method;
            s.lPort = src.method == 3 ? xinetd->port("shell") : xinetd->port("echo-tcp");
            s.sUsername = TestAccount::name();
            s.sLogonCommand = "cat";
            s.UDPLocalAddress = "127.0.0.1";
            s.UDPRemoteAddress = "127.0.0.1";
            s.UDPRemotePort = xinetd->port("echo-udp");
            s.TCPLocalAddress = "127.0.0.1";
            s.TCPLocalPort = serverPort;
        });
        record(w);
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        peers::PeerProcess client;
        // Writing before the link is up could lose the text. The TCP server is ready in state 4,
        // with a client connected, and the raw client once it reports Connected; UDP has no
        // connection to wait for.
        if (src.method == 16) {
            startEchoClient(client, serverPort, "echo-client.log");
            ASSERT_TRUE(waitFor([&] { return part(w).TCPServerSocketState() == 4; }));
        } else if (src.method == 8) {
            ASSERT_TRUE(waitFor([&] { return part(w).networkClient().state() == NetworkClient::Connected; }));
        } else if (src.method == 3) {
            // rshd's status byte comes first and is dropped.
            ASSERT_TRUE(waitFor([&] { return received(w).size() == 1; }, 10000));
            // Dropping the status byte leaves an empty text, and the rsh row hands empty texts on,
            // so exactly one empty entry is recorded. It is forgotten here, or it would show up in
            // the comparisons below.
            EXPECT_EQ(received(w), QList<QByteArray>{""});
            forget(w);
        }
        clsSession &s = *w->objSession;
        SessionWindowState &st = w->stateForWrite();
        SessionLink *link = part(w).linkFor(src.method);
        // Each arrival at the transport, whether the link hands it over or holds it.
        const std::unique_ptr<QSignalSpy> spy = src.method == 8 ? std::make_unique<QSignalSpy>(
                                                    &part(w).networkClient(), &NetworkClient::dataArrived)
                                                : src.method == 3 ? std::make_unique<QSignalSpy>(
                                                    &part(w).TELNET(), &transports::ServiceClient::dataArrived)
                                                : src.method == 15 ? std::make_unique<QSignalSpy>(
                                                    part(w).udpSocket(), &transports::UdpSocket::received)
                                                : std::make_unique<QSignalSpy>(part(w).tcpListener(),
                                                                               &transports::TcpListener::received);
        // The spy sits on the transport's own signal because ReceiveData gets nothing while the
        // window is paused or collecting, so received(w) could not tell that an echo has come
        // back.
        QSignalSpy &arrivals = *spy;
        auto echo = [&](const QByteArray &bytes) {
            // The count is taken before the write, so an echo that comes back quickly is still
            // seen as new.
            const qsizetype before = arrivals.size();
            link->write(bytes);
            return waitFor([&] { return arrivals.size() > before; });
        };

        // Paused: the text stays in the transport and comes, in order, after the resume.
        st.bPauseIncomingData = true;
        ASSERT_TRUE(echo("one"));
        ASSERT_TRUE(echo("two"));
        EXPECT_TRUE(received(w).isEmpty());
        EXPECT_TRUE(link->hasWaitingData());
        st.bPauseIncomingData = false;
        // Both arrivals were signalled during the pause and no new one is due, so the read is
        // asked for explicitly once the flag is cleared.
        part(w).readWaitingData();
        // Joined, because whether the held text comes as one piece or two is not part of the rule.
        EXPECT_EQ(receivedJoined(w), "onetwo");
        EXPECT_TRUE(shown(w).endsWith("onetwo"));
        forget(w);

        // The null filter.
        s.FilterNullBytes = true;
        // Three NULs filter down to nothing and "x\0y" to "xy". The joined text is "xy" for all
        // sources, so the list of single texts is compared as well: rsh records "" and then "xy",
        // the others "xy" alone. The explicit length 3 is needed because a literal would otherwise
        // end at its NUL.
        ASSERT_TRUE(echo(QByteArray(3, '\0')));
        ASSERT_TRUE(echo(QByteArray("x\0y", 3)));
        ASSERT_TRUE(waitFor([&] { return receivedJoined(w) == "xy"; }));
        const QList<QByteArray> expected = src.handsOnEmpty ? QList<QByteArray>{"", "xy"} : QList<QByteArray>{"xy"};
        EXPECT_EQ(received(w), expected);
        s.FilterNullBytes = false;
        forget(w);

        // Polled mode: three arrivals, one text at the tick.
        if (src.polled) {
            s.bPolledDataReceiveMode = true;
            // The timer is enabled by hand because the mode is switched on after the connect; the
            // mode flag alone would leave the collected text waiting for a tick.
            w->timers().tmrProcessData.setEnabled(true);
            for (const char *piece : {"a", "b", "c"})
                ASSERT_TRUE(echo(piece));
            EXPECT_TRUE(received(w).isEmpty());
            // The pieces are appended in order of arrival, a, b, c, and stay in the buffer until
            // the tick hands them on as one text and empties it.
            EXPECT_EQ(st.sPolledReceiveBuffer, "abc");
            ASSERT_TRUE(timers->tick(75));
            EXPECT_EQ(received(w), QList<QByteArray>{"abc"});
            EXPECT_TRUE(st.sPolledReceiveBuffer.isEmpty());
            ASSERT_TRUE(timers->tick(75));
            EXPECT_EQ(received(w).size(), 1) << "a tick with nothing collected hands nothing on";
            s.bPolledDataReceiveMode = false;
            w->timers().tmrProcessData.setEnabled(false);
            forget(w);
        }

        // Reversed line ends.
        s.bFixReversedCRLF = true;
        // Each LF CR pair is swapped to CR LF, so four bytes go in and four come out. The wait is
        // on the length only, so a wrong order fails in the comparison, with both texts in the
        // message, and not as a timeout.
        ASSERT_TRUE(echo("\n\r\n\r"));
        ASSERT_TRUE(waitFor([&] { return receivedJoined(w).size() == 4; }));
        EXPECT_EQ(receivedJoined(w), "\r\n\r\n");
        forget(w);
        // A lone LF or a lone CR is no reversed pair and has to pass unchanged.
        ASSERT_TRUE(echo("a\nb\rc"));
        ASSERT_TRUE(waitFor([&] { return receivedJoined(w).size() == 5; }));
        EXPECT_EQ(receivedJoined(w), "a\nb\rc");

        // Disconnect and window removal end the round, so the next source starts with a fresh
        // session and default flags.
        w->CONNECTION_STATE(0);
        delete w->subWindow();
    }
}

// The status bytes of the r-services: rshd's NUL is dropped by the window once, rlogind's
// is taken by the service client.
TEST_F(ReceiveEventsTest, ServiceStatusBytes)
{
    frmSession *w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 3;
        s.lPort = xinetd->port("shell");
        s.sUsername = TestAccount::name();
        s.sLogonCommand = "echo hello; cat";
    });
    record(w);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    // The text must equal "hello\n" exactly, so a status byte left in front would make this wait
    // run out.
    ASSERT_TRUE(waitFor([&] { return receivedJoined(w) == "hello\n"; }, 10000)) << receivedJoined(w).toStdString();
    EXPECT_EQ(shown(w), "hello\n");
    // The second block starts with a NUL on purpose: dropping applies once per connection, so this
    // one stays. 6 bytes of "hello\n" and 7 of "\0second" make the 13 awaited below.
    part(w).linkFor(3)->write(QByteArray("\0second", 7));
    ASSERT_TRUE(waitFor([&] { return receivedJoined(w).size() == 13; }));
    EXPECT_EQ(receivedJoined(w), QByteArray("hello\n\0second", 13)) << "the second block passes whole";
    w->CONNECTION_STATE(0);
    delete w->subWindow();

    w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 4;
        s.lPort = xinetd->port("login");
        s.sUsername = TestAccount::name();
    });
    record(w);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    // at(0) below needs at least one byte, so the wait has to be fatal. What the login service
    // prints is not fixed; only the absence of a leading NUL is checked.
    ASSERT_TRUE(waitFor([&] { return !receivedJoined(w).isEmpty(); }, 10000));
    EXPECT_NE(receivedJoined(w).at(0), '\0');
    EXPECT_NE(shown(w).left(1), QByteArray(1, '\0'));
    w->CONNECTION_STATE(0);
}

// A refused connect of the terminal control's methods ends in state 0 with the
// disconnected look and the panel; once the peer is up the next request connects.
TEST_F(ReceiveEventsTest, RefusedConnectThenConnect)
{
    for (int method : {8, 0}) {
        SCOPED_TRACE(method);
        // Nothing listens on this port yet, so the first connect is refused; the server started
        // later takes the same port, and the session needs no new settings.
        const quint16 port = peers::freeLoopbackPort();
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = method;
            s.lPort = port;
        });
        // 1 means that the attempt has begun, not that it succeeded: the refusal arrives later and
        // takes the state back to 0.
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        ASSERT_TRUE(waitFor([&] { return w->state().cnConnectionState == 0; }));
        EXPECT_EQ(surfaceColours(w), disconnectedColours());
        EXPECT_EQ(buttonPicture(w), "disconnect");
        EXPECT_TRUE(connectOffered(w));
        const QString panel = panelText(w);
        EXPECT_TRUE(panel.startsWith("Error Number: 10061\r\n")) << panel.toStdString();

        peers::PeerProcess server;
        QString error;
        // With fork, socat keeps listening after a first connection, so one made while waiting for
        // the port would not use the server up.
        ASSERT_TRUE(server.start("socat", {QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port), "EXEC:cat"},
                                 path("server.log"), &error)
                    && server.waitForPort(port, 5000, &error))
            << error.toStdString();
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        // The colours are awaited and not the state, because the state is already 1 while the
        // connect is still pending; the connected look comes with its completion.
        ASSERT_TRUE(waitFor([&] { return surfaceColours(w) == allSurfaces(0x102030, 0x00F0E0); }));
        EXPECT_EQ(w->state().cnConnectionState, 1);
        EXPECT_EQ(buttonPicture(w), "connect");
        w->CONNECTION_STATE(0);
        delete w->subWindow();
    }
}

// What a failed completion does, by method, logon method and confirmed prompts.
TEST_F(ReceiveEventsTest, CompletionReports)
{
    using R = SessionConnection::ErrorReport;
    // One failed completion and the report expected for it. attempts is the number of login
    // prompts already confirmed, reset says whether that counter starts over, and prompt whether
    // the login prompt is to be enabled.
    struct Case {
        int method, code;
        LogonMethodCode logon;
        int attempts;
        R::Kind kind;
        const char *text;
        const char *title;
        bool reset, prompt;
    };
    // The limit is three prompts: code 30002 with a password at connection asks again after 2 and
    // shows the panel after 3. Methods 10 and 11 ask again, while the same code on method 8 goes
    // straight to the panel. Code 30016 opens the authentication box for a password at connection,
    // but with a private key and password it ends in the panel.
    const Case cases[] = {
        {10, 30002, lmDisabled, 0, R::LoginPrompt, "", "", false, true},
        {11, 30002, lmPasswordAtConnection, 2, R::LoginPrompt, "", "", false, true},
        {10, 30002, lmPasswordAtConnection, 3, R::Panel, "Error Number: 30002\r\nwhy", "", false, false},
        {10, 30002, lmPrivateKey, 0, R::Panel, "Error Number: 30002\r\nwhy", "", false, false},
        {10, 30016, lmPasswordAtConnection, 2, R::AuthenticationBox, "Invalid Authentication Credentials!\r\n\r\nwhy",
         "Authentication Failed (30016)", true, true},
        {10, 30016, lmPrivateKeyAndPassword, 0, R::Panel, "Error Number: 30016\r\nwhy", "", false, false},
        {10, 30024, lmDisabled, 0, R::Panel, "Error Number: 30024\r\nwhy", "", false, false},
        {9, 30032, lmDisabled, 0, R::Panel, "Error Number: 30032\r\nwhy", "", false, false},
        {8, 30002, lmDisabled, 0, R::Panel, "Error Number: 30002\r\nwhy", "", false, false},
        {0, 10061, lmPasswordAtConnection, 0, R::Panel, "Error Number: 10061\r\nwhy", "", false, false},
    };
    for (const Case &c : cases) {
        // completionReport only decides and touches no window, so the table can be run without a
        // session.
        const R r = SessionConnection::completionReport(c.method, c.code, "why", c.logon, c.attempts);
        const std::string label = std::to_string(c.method) + "/" + std::to_string(c.code) + "/" + std::to_string(c.logon);
        EXPECT_EQ(r.kind, c.kind) << label;
        EXPECT_EQ(r.text, c.text) << label;
        EXPECT_EQ(r.title, c.title) << label;
        EXPECT_EQ(r.resetCounter, c.reset) << label;
        EXPECT_EQ(r.enablePromptLogin, c.prompt) << label;
    }

    // On a window: the prompt timer below three prompts, nothing outside state 1.
    frmSession *w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 10;
        s.SSHAuthenticationMethod = lmPasswordAtConnection;
    });
    clsTimer &prompt = w->timers().tmrPromptLogin;
    // The state is set by hand in place of a real connect, because a completion is acted on in
    // state 1 only.
    w->stateForWrite().cnConnectionState = 1;
    // The number of confirmed prompts is kept as text in the timer's tag. "2" is below the limit
    // of three, so the failure starts the timer and does not show the panel.
    prompt.setTag(automation::Variant(QString("2")));
    part(w).TelnetDLX_ConnectCompleted(30002, "why");
    EXPECT_TRUE(prompt.Enabled());
    EXPECT_EQ(w->state().cnConnectionState, 0);
    prompt.setEnabled(false);
    // The state is 0 since the first completion. The connected look is put on so that a late
    // completion which wrongly disconnected the window would change the button picture; in state 1
    // the same code 30016 would have opened the box.
    part(w).applyConnectedLook();
    prompts.clear();
    part(w).TelnetDLX_ConnectCompleted(30016, "why");
    EXPECT_FALSE(prompt.Enabled()) << "outside state 1 nothing changes";
    EXPECT_EQ(buttonPicture(w), "connect");
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// The service client's error table.
TEST_F(ReceiveEventsTest, ServiceErrorTexts)
{
    struct Case {
        int code;
        const char *text;
        // An empty optional means that the code shows no panel at all, which is different from a
        // panel with empty text.
        std::optional<QString> panel;
    };
    const QString t = "Telnet Error [%1]\r\n";
    // The client's own text "x" appears in none of the host messages, which are fixed per code.
    // Any other code carries the client's text, as 10054 does, with the product name replaced in
    // that exact spelling only: the lower-case and upper-case forms stay.
    const Case cases[] = {
        {10053, "x", std::nullopt},
        {11103, "x", std::nullopt},
        {10060, "x", t.arg(10060) + "Unable to connect to: h\r\nThe host did not respond"},
        {10061, "x", t.arg(10061) + "Unable to connect to: h\r\nThe host refused the connection!"},
        {12011, "x", t.arg(12011) + "Unable to connect to: h\r\nPlease Check Connection..."},
        {10054, "PowerTcp said: PowerTcp, powertcp, POWERTCP", t.arg(10054) + "Zelmor said: Zelmor, powertcp, POWERTCP"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SessionConnection::serviceErrorText(c.code, "h", c.text), c.panel) << c.code;
}

// The service client's errors on a window: refused and timed out for real, an empty
// host, and any other code through the client's error signal.
TEST_F(ReceiveEventsTest, ServiceErrorsOnTheWindow)
{
    // Started before the loop because its port is used in the table; a connect to it gets no
    // answer, which gives the timeout case.
    peers::SilentListener full;
    ASSERT_TRUE(full.start());
    struct Case {
        const char *label;
        QString host;
        quint16 port;
        int code;
        int stateAfter;
    };
    const Case cases[] = {
        {"refused", "127.0.0.1", peers::freeLoopbackPort(), 10061, 0},
        {"no answer", "127.0.0.1", full.port(), 10060, 0},
        {"empty host", "", 7, 12011, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = 5;
            s.sHost = c.host;
            s.lPort = c.port;
        });
        // 300 keeps the case without an answer short; it has to be set before the connect begins.
        part(w).TELNET().setConnectTimeout(300);
        QSignalSpy errors(&part(w).TELNET(), &transports::ServiceClient::errorOccurred);
        // Set beforehand, so the check below shows that the error clears the flag and not merely
        // that it was never set.
        w->stateForWrite().bDropFirstChar = true;
        w->CONNECTION_STATE(1);
        ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
        EXPECT_EQ(errors.at(0).at(0).toInt(), c.code);
        EXPECT_FALSE(w->state().bDropFirstChar);
        ASSERT_TRUE(waitFor([&] { return w->state().cnConnectionState == c.stateAfter; }));
        EXPECT_EQ(surfaceColours(w), disconnectedColours());
        const QString panel = panelText(w);
        // An empty client text is enough here, as the messages for these three codes do not use
        // it.
        EXPECT_EQ(panel, SessionConnection::serviceErrorText(c.code, c.host, QString()));
        delete w->subWindow();
    }

    // A port beyond 16 bits is refused, not cut down to another port (70000 would be 4464).
    for (const int method : {2, 3, 4, 5}) {
        SCOPED_TRACE(method);
        frmSession *far = openWindow([&](clsSession &s) {
            s.ConnectionMethod = method;
            s.sHost = "127.0.0.1";
            s.lPort = 70000;
        });
        // The refusal is immediate: the call itself returns 0 and the service client is still
        // Closed, so no connect was tried and there is nothing to wait for.
        EXPECT_EQ(far->CONNECTION_STATE(1), 0);
        EXPECT_EQ(far->state().cnConnectionState, 0);
        EXPECT_EQ(part(far).TELNET().state(), transports::ServiceClient::Closed);
        EXPECT_EQ(surfaceColours(far), disconnectedColours());
        delete far->subWindow();
    }

    frmSession *w = openWindow([&](clsSession &s) { s.ConnectionMethod = 5; });
    w->stateForWrite().cnConnectionState = 1;
    // The signal is emitted directly because this code is hard to provoke from a peer. With the
    // state set to 1 by hand, it can be seen that the panel appears and the connection is kept.
    emit part(w).TELNET().errorOccurred(10054, "PowerTcp PowerTcp");
    EXPECT_EQ(w->state().cnConnectionState, 1) << "only 10061 ends the connection here";
    const QString panel = panelText(w);
    EXPECT_EQ(panel, "Telnet Error [10054]\r\nZelmor Zelmor");
}

// Datagrams from socat reach the receive path, each whole; a TCP server serves one client
// at a time.
TEST_F(ReceiveEventsTest, Sockets)
{
    const quint16 udpPort = peers::freeLoopbackPort();
    frmSession *w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 15;
        s.UDPLocalAddress = "127.0.0.1";
        s.UDPLocalPort = udpPort;
        s.UDPRemoteAddress = "127.0.0.1";
        s.UDPRemotePort = peers::freeLoopbackPort();
    });
    record(w);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    // A NUL and a byte above 127 have to come through unchanged, which is why the length is given
    // explicitly.
    const QByteArray datagram("dgram \0\xff end", 11);
    // The bytes go through a file because a command line argument cannot carry a NUL; socat sends
    // its content as one datagram.
    QFile out(path("datagram"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(datagram);
    out.close();
    QString error;
    ASSERT_TRUE(peers::runToCompletion("socat", {"-u", "OPEN:" + path("datagram"),
                                                 QString("UDP-SENDTO:127.0.0.1:%1").arg(udpPort)},
                                       5000, &error))
        << error.toStdString();
    ASSERT_TRUE(waitFor([&] { return !received(w).isEmpty(); }));
    // Comparing the list and not the joined text shows that the datagram arrived as a single text.
    EXPECT_EQ(received(w), QList<QByteArray>{datagram});
    w->CONNECTION_STATE(0);
    delete w->subWindow();

    const quint16 port = peers::freeLoopbackPort();
    w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 16;
        s.TCPLocalAddress = "127.0.0.1";
        s.TCPLocalPort = port;
    });
    record(w);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    peers::PeerProcess first, second, third;
    startEchoClient(first, port, "first.log");
    // State 4 means that a client is being served and 0 that none is. The second client must start
    // only after the first has reached 4, or the two could change roles.
    ASSERT_TRUE(waitFor([&] { return part(w).TCPServerSocketState() == 4; }));
    startEchoClient(second, port, "second.log");
    // socat ends when its connection is closed, so its exit is the sign that the server turned it
    // away.
    EXPECT_TRUE(waitFor([&] { return !second.isRunning(); })) << "the second client is closed at once";
    SessionLink *link = part(w).linkFor(16);
    link->write("still served");
    ASSERT_TRUE(waitFor([&] { return receivedJoined(w) == "still served"; }));
    first.stop();
    // The place has to be free before the third client starts; while the first still held it, the
    // third would be turned away like the second.
    ASSERT_TRUE(waitFor([&] { return part(w).TCPServerSocketState() == 0; }));
    // Losing a client does not end the session: it stays in state 1 and goes on listening, so the
    // third can connect without a new CONNECTION_STATE(1).
    EXPECT_EQ(w->state().cnConnectionState, 1);
    startEchoClient(third, port, "third.log");
    ASSERT_TRUE(waitFor([&] { return part(w).TCPServerSocketState() == 4; }));
    link->write(" and the third");
    ASSERT_TRUE(waitFor([&] { return receivedJoined(w) == "still served and the third"; }));
    w->CONNECTION_STATE(0);
}
