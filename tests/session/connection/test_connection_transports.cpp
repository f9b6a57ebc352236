/*
 * Drives a session window's CONNECTION_STATE(1) and CONNECTION_STATE(0) against real peers on the
 * loopback address and on a pseudo-terminal pair. A test fills in the session through the lambda
 * given to openWindow, connects or forges the connected state, then checks the returned state,
 * bConnected, the transport behind the window and the surface colours or button picture. The
 * xinetd peer is started once for the suite and shared, while socat processes and the modem belong
 * to single tests. Transport events arrive through the Qt event loop, so checks that depend on a
 * peer wait in qWaitFor or a signal spy.
 */
#include "ConnectionFixture.h"

#include "platform/automation/Conversions.h"
#include "platform/transports/NetworkClient.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/ServiceClient.h"
#include "platform/transports/TcpListener.h"
#include "platform/transports/UdpSocket.h"
#include "session/connection/SessionLink.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/RexecAccount.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/TestModem.h"
#include "tests/peers/XinetdPeer.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using transports::SerialControl;

namespace {

// A file that cannot be opened reads as empty, so a test can poll for output that its peer has not
// created yet: the comparison is just false until the file appears.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Holds what the tests share: one xinetd with its services and the text of a failed suite setup.
// Setup errors are stored rather than raised on the spot, because SetUp then reports them in front
// of each test that would need the peers.
class ConnectionTransportTest : public ConnectionFixture
{
protected:
    static void SetUpTestSuite()
    {
        QString error;
        // The second account is tried only if the first succeeded, so error holds the text of the
        // one that failed. Returning here leaves xinetd null, which is harmless because SetUp
        // fails before a test body can dereference it.
        if (!peers::TestAccount::ensure(&error) || !peers::RexecAccount::ensure(&error)) {
            setupError = "test accounts: " + error;
            return;
        }
        xinetd = std::make_unique<peers::XinetdPeer>();
        for (const char *name : {"echo", "daytime", "chargen"})
            xinetd->add(peers::XinetdPeer::internalService(name, false));
        // The flag separates the UDP echo from the TCP one added in the loop. The tests look the
        // two up as "echo-udp" and "echo-tcp", whereas the external services go by their plain
        // names, such as "telnet".
        xinetd->add(peers::XinetdPeer::internalService("echo", true));
        xinetd->add(peers::XinetdPeer::externalService("telnet", "/usr/sbin/telnetd"));
        xinetd->add(peers::XinetdPeer::externalService("exec", "/usr/sbin/in.rexecd"));
        xinetd->add(peers::XinetdPeer::externalService("shell", "/usr/sbin/in.rshd"));
        xinetd->add(peers::XinetdPeer::externalService("login", "/usr/sbin/in.rlogind"));
        if (!xinetd->start(&error))
            setupError = "xinetd: " + error;
    }
    static void TearDownTestSuite() { xinetd.reset(); }

    void SetUp() override
    {
        // The base fixture is set up first, even when the suite setup failed. FAIL is a fatal
        // failure inside SetUp, so googletest then skips the test body.
        ConnectionFixture::SetUp();
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
    }

    // A socat that writes what one TCP client sends it to a file.
    quint16 startSink(peers::PeerProcess &process, const QString &file)
    {
        QString error;
        const quint16 port = peers::freeLoopbackPort();
        // With -u socat copies one way only, from the socket to the file. The fork option keeps
        // the listener alive after a connection ends, and append lets a later connection add to
        // the file instead of overwriting it. The check is an EXPECT because ASSERT macros need a
        // function returning void; on failure the port is still returned and the caller goes on.
        EXPECT_TRUE(process.start("socat", {QString("-u"), QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port),
                                            "OPEN:" + file + ",creat,append"},
                                  file + ".log", &error)
                    && process.waitForPort(port, 5000, &error))
            << error.toStdString();
        return port;
    }

    static inline std::unique_ptr<peers::XinetdPeer> xinetd;
    static inline QString setupError;
};

// Every network method opens against its real peer: state 1 and bConnected at once, the
// transport comes up, the connected look follows its event; a disconnect closes it and
// shows the disconnected look.
TEST_F(ConnectionTransportTest, NetworkMethodsOpenAndClose)
{
    struct Case {
        // The service is the key for xinetd->port, and dropFirst is the value bDropFirstChar must
        // have after the connect: true for methods 2 and 3 in the table, false for the others.
        int method;
        const char *service;
        bool dropFirst;
    };
    const Case cases[] = {
        {0, "telnet", false}, {2, "exec", true}, {3, "shell", true}, {4, "login", false},
        {5, "echo-tcp", false}, {6, "daytime-tcp", false}, {7, "chargen-tcp", false}, {8, "echo-tcp", false},
    };
    for (const Case &c : cases) {
        const std::string label = c.service;
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = c.method;
            s.lPort = xinetd->port(c.service);
            s.sUsername = c.method == 2 ? peers::RexecAccount::name() : peers::TestAccount::name();
            s.sPassword = peers::RexecAccount::password();
            s.sLogonCommand = "echo hello";
        });
        SessionLink *link = part(w).linkFor(c.method);
        ASSERT_NE(link, nullptr) << label;
        QList<int> states;
        // The states are collected from before the connect, so a state that comes and goes between
        // two polls is still found. The slot refers to a list local to this round; w is the
        // context object, so the connection ends when w is destroyed.
        QObject::connect(link, &SessionLink::stateChanged, w, [&](int s) { states.append(s); });
        // The flag starts as the opposite of what is expected, so the later check passes only if
        // the connect itself wrote it. For "exec" it starts false and must become true; for
        // "telnet" it starts true and must become false.
        w->stateForWrite().bDropFirstChar = !c.dropFirst;
        ASSERT_EQ(w->CONNECTION_STATE(1), 1) << label;
        EXPECT_TRUE(w->objSession->bConnected) << label;
        EXPECT_EQ(w->state().bDropFirstChar, c.dropFirst) << label;
        // CONNECTION_STATE(1) has already returned 1 by now; state 2 from the link is the separate
        // sign that the transport is up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return states.contains(2); }, 10000)) << label;
        part(w).ApplyConnectedState(); // what the connect event does
        EXPECT_EQ(surfaceColours(w), allSurfaces(0x102030, 0x00F0E0)) << label;
        EXPECT_EQ(buttonPicture(w), "connect") << label;

        EXPECT_EQ(w->CONNECTION_STATE(0), 0) << label;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !link->isOpen(); }, 5000)) << label;
        // Methods 0 and 8 keep bConnected true after a disconnect although the link is closed and
        // the window looks disconnected. Code that needs to know whether the line is open cannot
        // go by this flag alone.
        EXPECT_EQ(w->objSession->bConnected, c.method == 0 || c.method == 8) << label;
        EXPECT_EQ(surfaceColours(w), disconnectedColours()) << label;
        EXPECT_EQ(buttonPicture(w), "disconnect") << label;
        delete w->subWindow();
    }
}

// Checks that bActiveTelnetNegotiation decides how options 1 and 3 are set: 4 when active, 1 when
// not. The values are read right after the connect, with no wait in between, so they must be in
// place before CONNECTION_STATE(1) returns and cannot depend on a later answer from the server.
TEST_F(ConnectionTransportTest, TelnetNegotiationFollowsTheSession)
{
    for (bool active : {true, false}) {
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = 0;
            s.lPort = xinetd->port("telnet");
            s.bActiveTelnetNegotiation = active;
        });
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        EXPECT_EQ(part(w).networkClient().telnetNegotiation(1), active ? 4 : 1);
        EXPECT_EQ(part(w).networkClient().telnetNegotiation(3), active ? 4 : 1);
        w->CONNECTION_STATE(0);
        delete w->subWindow();
    }
}

// UDP: a socket made at the connect, bound and aimed at the echo peer, released at the
// disconnect; the next connect makes a new one.
TEST_F(ConnectionTransportTest, UdpSocketLivesFromConnectToDisconnect)
{
    frmSession *w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 15;
        // Both addresses carry blanks on purpose: the connect has to cope with padded session
        // values, or the echo below would never come back.
        s.UDPLocalAddress = " * ";
        s.UDPLocalPort = 0;
        s.UDPRemoteAddress = " 127.0.0.1 ";
        s.UDPRemotePort = xinetd->port("echo-udp");
    });
    EXPECT_EQ(w->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(part(w).udpSocket());
    EXPECT_TRUE(w->objSession->bConnected);
    EXPECT_EQ(buttonPicture(w), "connect");
    EXPECT_EQ(surfaceColours(w), allSurfaces(0x102030, 0x00F0E0));
    SessionLink *link = part(w).linkFor(15);
    transports::UdpSocket *socket = part(w).udpSocket();
    // The spy is in place before the write, so the echo cannot arrive unnoticed.
    QSignalSpy received(socket, &transports::UdpSocket::received);
    w->stateForWrite().bPauseIncomingData = true; // the link leaves it waiting in the socket
    link->write("ping");
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(socket->read(), "ping");

    EXPECT_EQ(w->CONNECTION_STATE(0), 0);
    // The earlier socket pointer must not be used from here on, since the disconnect has released
    // the object. The connect below has to make its own.
    EXPECT_FALSE(part(w).udpSocket());
    EXPECT_FALSE(w->objSession->bConnected);
    EXPECT_EQ(surfaceColours(w), disconnectedColours());
    EXPECT_EQ(w->CONNECTION_STATE(1), 1);
    EXPECT_TRUE(part(w).udpSocket());
    w->CONNECTION_STATE(0);
}

// TCP server: listening at the connect, a socat client is its one client, the disconnect
// closes both.
TEST_F(ConnectionTransportTest, TcpServerServesASocatClient)
{
    const quint16 port = peers::freeLoopbackPort();
    frmSession *w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 16;
        s.TCPLocalAddress = " 127.0.0.1 ";
        s.TCPLocalPort = port;
    });
    EXPECT_EQ(w->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(part(w).tcpListener());
    EXPECT_EQ(buttonPicture(w), "connect");
    // State 0 here means that no client is attached, though the listener is already up. It turns
    // to 4 when socat connects and returns to 0 after the disconnect, so this value alone does not
    // tell whether the server is listening; isListening is checked separately for that.
    EXPECT_EQ(part(w).TCPServerSocketState(), 0);

    const QString out = dir.path() + "/client.out";
    peers::PeerProcess client;
    QString error;
    // socat copies from the socket to the file and exits when the connection ends. That exit is
    // how the end of the test knows that the disconnect closed the client's connection as well as
    // the listener.
    ASSERT_TRUE(client.start("socat", {"-u", QString("TCP:127.0.0.1:%1").arg(port), "OPEN:" + out + ",creat"},
                             out + ".log", &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return part(w).TCPServerSocketState() == 4; }, 5000));
    part(w).linkFor(16)->write("to the client");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileBytes(out) == "to the client"; }, 5000));

    EXPECT_EQ(w->CONNECTION_STATE(0), 0);
    EXPECT_FALSE(w->objSession->bConnected);
    EXPECT_EQ(part(w).TCPServerSocketState(), 0);
    EXPECT_TRUE(part(w).tcpListener()) << "the listener stays until the next connect";
    EXPECT_FALSE(part(w).tcpListener()->isListening());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !client.isRunning(); }, 5000)) << "socat saw the end";
}

// Closing what is not open, bConnected by method, and the paced backlog.
TEST_F(ConnectionTransportTest, ClosingByMethod)
{
    struct Case {
        int method;
        bool connectedAfter;
    };
    // Methods 0, 8 and 11 leave bConnected true, the other listed ones clear it. The rounds for 0,
    // 3, 8, 15 and 16 agree with the tests above that use real peers.
    const Case cases[] = {{15, false}, {16, false}, {0, true}, {8, true}, {11, true}, {1, false}, {3, false}};
    for (const Case &c : cases) {
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = c.method;
            s.bConnected = true;
        });
        // The connected state is forged and no transport is opened, so the disconnect has to run
        // to its end with nothing to close.
        w->stateForWrite().cnConnectionState = 1;
        w->stateForWrite().bAutoLogonDone = true;
        w->stateForWrite().TransmissionTimer = std::make_unique<clsTimer>();
        // The timer's tag holds the text still to be sent. The disconnect must both stop the timer
        // and empty the tag, otherwise old text would be left over for the next connection.
        w->state().TransmissionTimer->setTag(automation::Variant(QStringLiteral("waiting text")));
        w->state().TransmissionTimer->setEnabled(true);
        // Without the connected look first, the check for disconnected colours could pass on a
        // window that was never changed.
        part(w).applyConnectedLook();

        EXPECT_EQ(w->CONNECTION_STATE(0), 0) << c.method;
        EXPECT_EQ(w->objSession->bConnected, c.connectedAfter) << c.method;
        EXPECT_FALSE(w->state().TransmissionTimer->Enabled()) << c.method;
        EXPECT_EQ(automation::CStr(w->state().TransmissionTimer->Tag()), "") << c.method;
        EXPECT_FALSE(w->state().bAutoLogonDone) << c.method;
        EXPECT_EQ(surfaceColours(w), disconnectedColours()) << c.method;
        delete w->subWindow();
    }
}

// Bytes handed to the transport just before the disconnect reach the peer.
TEST_F(ConnectionTransportTest, BytesBeforeDisconnectArrive)
{
    for (int method : {8, 0}) {
        // The sink appends, so each method gets a file of its own and the second round cannot
        // match the first one's bytes.
        const QString file = dir.path() + QString("/sink%1").arg(method);
        peers::PeerProcess sink;
        const quint16 port = startSink(sink, file);
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = method;
            s.lPort = port;
        });
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        NetworkClient &client = part(w).networkClient();
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == NetworkClient::Connected; }, 5000));
        // The payload is 11 + 200000 + 3 = 200014 bytes, and the disconnect follows the write
        // directly. If buffered bytes were dropped, the closing "end" would be missing. It holds
        // no byte 255 and no line ends, so telnet has nothing to escape in it.
        const QByteArray payload = QByteArray("last words ") + QByteArray(200000, 'x') + "end";
        part(w).linkFor(method)->write(payload);
        w->CONNECTION_STATE(0);
        // Comparing only the end of the file allows for bytes sent ahead of the payload, such as
        // telnet negotiation, but not for any after it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return fileBytes(file).endsWith(payload); }, 10000))
            << method << ": " << fileBytes(file).size();
        delete w->subWindow();
    }
}

// A modem call on the window's serial control: the disconnect hangs up ("+++", ATH), then
// the port closes; with a long escape guard time the bound closes it.
TEST_F(ConnectionTransportTest, ModemHangsUpThenThePortCloses)
{
    for (bool bounded : {false, true}) {
        peers::SocatPtyPair pair;
        QString error;
        ASSERT_TRUE(pair.start(&error)) << error.toStdString();
        peers::TestModem modem;
        ASSERT_TRUE(modem.open(pair.endB(), &error)) << error.toStdString();
        modem.setDialResult("5550100", "CONNECT 9600");
        // The window's control uses one end of the pair and the test modem the other. The list
        // must be installed before setModemIndex(0), which picks from it. It is static, hence
        // shared by all windows, and is emptied at the end of the round.
        SerialControl::setInstalledModems({{"Test Modem", pair.endA(), QString(), 57600}});

        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = 1;
            s.ModemHayesDial = true;
            s.bConnected = true;
        });
        SerialControl &com = part(w).COM();
        com.setLineMode(SerialControl::LineModem);
        com.setModemIndex(0);
        // Hayes modems count S12 in fiftieths of a second, so 3 is 60 ms, matching the guard time
        // of 60 in the round without the bound.
        modem.setStoredS12(3);
        // A guard time of 60000 keeps the escape sequence from finishing within the test's waits.
        // In that round the port can close in time only through tmrHangUpBound.
        com.setEscapeGuardTime(bounded ? 60000 : 60);
        com.setPhoneNumber("5550100");
        QSignalSpy events(&com, &SerialControl::modemEvent);
        ASSERT_TRUE(com.setPortOpen(true)) << com.lastErrorText().toStdString();
        ASSERT_TRUE(com.setDialActive(true));
        ASSERT_TRUE(events.wait(5000));
        ASSERT_EQ(events.last().at(0).toInt(), int(SerialControl::ModemConnected));
        // The call was dialled on the control directly and not through CONNECTION_STATE(1), so the
        // window's state has to be set by hand for the disconnect to see a connection.
        w->stateForWrite().cnConnectionState = 1;

        EXPECT_EQ(w->CONNECTION_STATE(0), 0);
        EXPECT_EQ(w->widgets().lblDialStatus->text(), "Disconnecting");
        EXPECT_TRUE(com.isPortOpen()) << "the port waits for the hang-up";
        if (bounded) {
            // The tick uses the timer's own interval, so the test neither waits for real nor
            // repeats the number.
            ASSERT_TRUE(timers->tick(part(w).tmrHangUpBound.Interval()));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return modem.commands().contains("ATH"); }, 5000));
            // The list is cut at the first "+++" to leave out the dialling commands. After it,
            // exactly the escape and then ATH may follow, since ATH means a hang-up only once the
            // modem is back in command mode.
            EXPECT_EQ(modem.commands().mid(modem.commands().indexOf("+++")), QStringList({"+++", "ATH"}));
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !com.isPortOpen(); }, 5000));
        EXPECT_FALSE(w->objSession->bConnected);
        EXPECT_EQ(surfaceColours(w), disconnectedColours());
        delete w->subWindow();
        SerialControl::setInstalledModems({});
    }
}

// A state change raised inside the service client's close (a connect still under way)
// runs a nested disconnect, as the client's state event does, to its end; nothing recurses.
TEST_F(ConnectionTransportTest, NestedDisconnectFromTheClientsClose)
{
    frmSession *w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 5;
        s.lPort = xinetd->port("echo-tcp");
    });
    int nested = 0;
    QObject::connect(&part(w).TELNET(), &transports::ServiceClient::stateChanged, w,
                     [&](transports::ServiceClient::State s) {
                         // The handler calls CONNECTION_STATE(0) while the outer
                         // CONNECTION_STATE(0) is still inside the client's close. The inner call
                         // must return 0 without making the client report Closed again, which is
                         // why nested has to end at 1.
                         if (s == transports::ServiceClient::Closed) {
                             ++nested;
                             EXPECT_EQ(w->CONNECTION_STATE(0), 0);
                         }
                     });
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    // The disconnect has to meet a connect still in progress, so nothing may run the event loop
    // between the connect and this check; otherwise the client could already be connected.
    ASSERT_EQ(part(w).TELNET().state(), transports::ServiceClient::Connecting);
    EXPECT_EQ(w->CONNECTION_STATE(0), 0);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(w->state().cnConnectionState, 0);
    EXPECT_FALSE(w->objSession->bConnected);
    EXPECT_EQ(surfaceColours(w), disconnectedColours());
}
