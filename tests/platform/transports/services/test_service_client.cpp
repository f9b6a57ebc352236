/*
 * Checks ServiceClient against real network services run by a private xinetd: echo, daytime and
 * chargen, then rexec, rsh and rlogin with test accounts. A test starts a connection, runs the Qt
 * event loop until the client reaches the expected state or a time limit passes, and compares the
 * data, states and error codes a Recorder has gathered. One xinetd is shared by the whole suite,
 * while clients are made anew in the tests. Connection failures come from small local listeners
 * instead, and the rsh refusal from a child process that has given up root.
 */
#include "platform/transports/ServiceClient.h"
#include "platform/transports/SocketErrorCode.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/SilentListener.h"
#include "tests/peers/RexecAccount.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/XinetdPeer.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

using transports::ServiceClient;
using transports::SocketErrorCode;

namespace {

// What one connection of a client delivered, gathered from its events only.
struct Recorder {
    // Reading inside dataArrived empties the client as data comes, so data holds the stream in
    // order and nothing is left for the test to read. The state is noted along with an error
    // because the client will have moved on to Closed by the time a test looks.
    explicit Recorder(ServiceClient &client)
    {
        QObject::connect(&client, &ServiceClient::dataArrived, &client,
                         [this, &client] { data += client.read(); });
        QObject::connect(&client, &ServiceClient::stateChanged, &client,
                         [this](ServiceClient::State s) { states.append(s); });
        QObject::connect(&client, &ServiceClient::errorOccurred, &client,
                         [this, &client](int code, const QString &) {
                             errors.append(code);
                             statesAtError.append(client.state());
                         });
    }
    bool closed() const { return !states.isEmpty() && states.last() == ServiceClient::Closed; }

    QByteArray data;
    QList<ServiceClient::State> states;
    QList<int> errors;
    QList<ServiceClient::State> statesAtError;
};

class ServiceClientTest : public ::testing::Test
{
protected:
    // A failed start is kept as text, and SetUp then fails every test with it before the body
    // runs, so no test goes on to connect to a service that is not there.
    static void SetUpTestSuite()
    {
        QString error;
        xinetd = std::make_unique<peers::XinetdPeer>();
        for (const char *name : {"echo", "daytime", "chargen"})
            xinetd->add(peers::XinetdPeer::internalService(name, false));
        xinetd->add(peers::XinetdPeer::externalService("exec", "/usr/sbin/in.rexecd"));
        xinetd->add(peers::XinetdPeer::externalService("shell", "/usr/sbin/in.rshd"));
        xinetd->add(peers::XinetdPeer::externalService("login", "/usr/sbin/in.rlogind"));
        if (!xinetd->start(&error))
            setupError = "xinetd: " + error;
    }
    static void TearDownTestSuite() { xinetd.reset(); }

    void SetUp() override
    {
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
    }

    // Internal services are looked up with a suffix, external ones without: "echo" is added above
    // but asked for as "echo-tcp", while "exec" stays "exec".
    static quint16 port(const char *name) { return xinetd->port(name); }

    // The accounts the r-services log in to (made once per machine, slow to check).
    static QString accountsMissing()
    {
        QString error;
        // The empty result means both accounts are ready. Tests compare it with QString() so that
        // a failure prints the reason; the second account is not tried when the first fails.
        if (!peers::TestAccount::ensure(&error) || !peers::RexecAccount::ensure(&error))
            return "test account: " + error;
        return {};
    }

    static inline std::unique_ptr<peers::XinetdPeer> xinetd;
    static inline QString setupError;
};

const QString kUser = peers::TestAccount::name();
const QString kRexecUser = peers::RexecAccount::name();

TEST_F(ServiceClientTest, EchoReturnsEveryByteValue)
{
    ServiceClient client;
    Recorder rec(client);
    ASSERT_TRUE(client.connectToHost("127.0.0.1", port("echo-tcp")));
    // The call only starts the attempt; the connection is completed later, when the event loop
    // runs.
    EXPECT_EQ(client.state(), ServiceClient::Connecting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == ServiceClient::Connected; }, 5000));

    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    ASSERT_TRUE(client.send(all + all));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.data.size() >= 512; }, 5000));
    EXPECT_EQ(rec.data, all + all);

    client.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rec.closed(); }, 5000));
    EXPECT_EQ(rec.states, (QList<ServiceClient::State>{ServiceClient::Connecting,
                                                       ServiceClient::Connected,
                                                       ServiceClient::Closed}));
    EXPECT_TRUE(rec.errors.isEmpty());
    EXPECT_FALSE(client.send("late")) << "no connection, nothing to send on";
    EXPECT_EQ(client.errorCode(), SocketErrorCode::InvalidOperation);
}

// An orderly close by the server is a normal end: the client goes to Closed without raising an
// error. The length check rules out an answer that is little more than the line end.
TEST_F(ServiceClientTest, DaytimeEndsWithTheServersCloseAndNoError)
{
    ServiceClient client;
    Recorder rec(client);
    ASSERT_TRUE(client.connectToHost("127.0.0.1", port("daytime-tcp")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.closed(); }, 5000));
    EXPECT_TRUE(rec.data.endsWith("\r\n")) << rec.data.toStdString();
    EXPECT_GT(rec.data.size(), 10);
    EXPECT_TRUE(rec.errors.isEmpty());
}

TEST_F(ServiceClientTest, ChargenStreamsUntilClosed)
{
    ServiceClient client;
    Recorder rec(client);
    ASSERT_TRUE(client.connectToHost("127.0.0.1", port("chargen-tcp")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.data.size() >= 100000; }, 5000));
    // chargen's lines are 72 printable characters and CR LF.
    const int line = rec.data.indexOf("\r\n");
    EXPECT_EQ(line, 72);
    // The state is checked without running the event loop, so abort must reach Closed before it
    // returns; the echo test, by contrast, waits after close.
    client.abort();
    EXPECT_EQ(client.state(), ServiceClient::Closed);
    EXPECT_TRUE(rec.errors.isEmpty());
}

TEST_F(ServiceClientTest, DataIsKeptUntilReadEvenAfterTheServerClosed)
{
    ASSERT_EQ(accountsMissing(), QString());
    // No reader during the events: everything waits in the client.
    ServiceClient client;
    QSignalSpy arrived(&client, &ServiceClient::dataArrived);
    ASSERT_TRUE(client.rexec("127.0.0.1", kRexecUser, peers::RexecAccount::password(),
                             "printf 'one\\ntwo\\n'", port("exec")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == ServiceClient::Closed; }, 10000));
    EXPECT_GE(arrived.count(), 1);
    // One read hands over everything at once: the status NUL, "one\n" and "two\n" make 1 + 4 + 4 =
    // 9 bytes. The length is spelled out because the leading NUL would otherwise end the string,
    // and the next read finds nothing.
    EXPECT_EQ(client.read(), QByteArray("\0one\ntwo\n", 9));
    EXPECT_EQ(client.read(), QByteArray());
}

TEST_F(ServiceClientTest, RexecHandsOnTheStatusByteAndTheOutput)
{
    ASSERT_EQ(accountsMissing(), QString());
    ServiceClient client;
    Recorder rec(client);
    ASSERT_TRUE(client.rexec("127.0.0.1", kRexecUser, peers::RexecAccount::password(),
                             "echo hello; id -un", port("exec")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.closed(); }, 10000));
    // The status NUL stays in the data, ahead of the output: NUL and "hello\n" are the 7 bytes,
    // then id -un proves which account ran the command.
    EXPECT_EQ(rec.data, QByteArray("\0hello\n", 7) + kRexecUser.toLatin1() + "\n");
    EXPECT_TRUE(rec.errors.isEmpty());
}

TEST_F(ServiceClientTest, RexecWithAWrongPasswordGetsNoOutput)
{
    ASSERT_EQ(accountsMissing(), QString());
    ServiceClient client;
    Recorder rec(client);
    ASSERT_TRUE(client.rexec("127.0.0.1", kRexecUser, "wrong-pass", "echo hello", port("exec")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.closed(); }, 15000));
    // The server may still send a message of its own, so the data need not be empty; it must only
    // lack the leading NUL and the command's output.
    EXPECT_FALSE(rec.data.startsWith('\0')) << "no success byte";
    EXPECT_FALSE(rec.data.contains("hello"));
}

TEST_F(ServiceClientTest, RshFromAReservedPortHandsOnTheStatusByteAndTheOutput)
{
    ASSERT_EQ(accountsMissing(), QString());
    for (const QString host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host.toStdString());
        ServiceClient client;
        Recorder rec(client);
        ASSERT_TRUE(client.rsh(host, kUser, "echo hello; id -un", port("shell")))
            << client.errorText().toStdString();
        // Waits for the end of Connecting, not for Connected: the command is short, and the client
        // may already be Closed again when the condition is next checked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() != ServiceClient::Connecting; }, 5000));
        // The rsh server accepts only clients calling from ports 512 to 1023, which an ordinary
        // user may not bind, so the client has to pick its local port in that range.
        EXPECT_GE(client.localPort(), 512);
        EXPECT_LE(client.localPort(), 1023);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rec.closed(); }, 10000));
        EXPECT_EQ(rec.data, QByteArray("\0hello\n", 7) + kUser.toLatin1() + "\n");
        EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.value(0);
    }
}

TEST_F(ServiceClientTest, RshWithoutTheRightToAReservedPortFailsClearly)
{
    ASSERT_EQ(accountsMissing(), QString());
    // Root is given up in a child process because the step cannot be undone, and the later tests
    // in this process still need their rights.
    QProcess child;
    child.start(RSH_UNPRIVILEGED, {"127.0.0.1", QString::number(port("shell")), kUser});
    ASSERT_TRUE(child.waitForFinished(10000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    ASSERT_EQ(child.exitCode(), 0) << "1: started anyway, 3: could not give up root; " << out.toStdString();
    // The child prints state, error code and text with bars between them, so the text itself must
    // hold no bar or the count of three fails.
    const QStringList parts = out.split('|');
    ASSERT_EQ(parts.size(), 3) << out.toStdString();
    EXPECT_EQ(parts[0].toInt(), int(ServiceClient::Closed));
    EXPECT_EQ(parts[1].toInt(), int(SocketErrorCode::AccessDenied));
    EXPECT_TRUE(parts[2].contains("512") && parts[2].contains("CAP_NET_BIND_SERVICE"))
        << parts[2].toStdString();
}

TEST_F(ServiceClientTest, RloginReachesAShellThatRunsWhatIsTyped)
{
    ASSERT_EQ(accountsMissing(), QString());
    ServiceClient client;
    Recorder rec(client);
    ASSERT_TRUE(client.rlogin("127.0.0.1", kUser, "vt100", 38400, port("login")))
        << client.errorText().toStdString();
    // The server's status NUL is taken by the client: the first byte read is the server's text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.data.contains("$ "); }, 10000))
        << rec.data.toStdString();
    EXPECT_FALSE(rec.data.startsWith('\0'));
    EXPECT_FALSE(rec.data.isEmpty());
    // The terminal echoes what is typed, so finding the typed text would prove nothing. The shell
    // has to work out 6*7 for "zelmor-42" to appear, and $TERM shows that the terminal type given
    // to rlogin arrived. The line ends in CR, as the Enter key sends it.
    ASSERT_TRUE(client.send("echo zelmor-$((6*7)) $TERM\r"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.data.contains("zelmor-42 vt100"); }, 5000))
        << rec.data.toStdString();
    ASSERT_TRUE(client.send("exit\r"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rec.closed(); }, 5000));
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.value(0);
}

TEST_F(ServiceClientTest, ConnectFailuresReportTheirCodeThenClose)
{
    // Refused: a port nobody listens on.
    // Reset: a server that resets the connection once the client has said something.
    // Timed out: the full accept queue, with a short limit.
    // Not found: no host name at all (no lookup leaves the machine).
    QTcpServer resetter;
    ASSERT_TRUE(resetter.listen(QHostAddress::LocalHost));
    QObject::connect(&resetter, &QTcpServer::newConnection, &resetter, [&] {
        QTcpSocket *s = resetter.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            // Lingering switched on with a time of zero makes close send a reset instead of the
            // normal end of the connection. Doing this only once data has come ensures that the
            // client was connected and had spoken.
            const linger l {1, 0};
            ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l);
            s->close();
            s->deleteLater();
        });
    });
    peers::SilentListener silent;
    ASSERT_TRUE(silent.start());

    struct Case {
        const char *what;
        QString host;
        quint16 port;
        int code;
    };
    // Built after both listeners have started, because their port numbers are needed here.
    const Case cases[] = {
        {"refused", "127.0.0.1", peers::freeLoopbackPort(), SocketErrorCode::ConnectionRefused},
        {"reset", "127.0.0.1", resetter.serverPort(), SocketErrorCode::ConnectionReset},
        {"timed out", "127.0.0.1", silent.port(), SocketErrorCode::TimedOut},
        {"not found", "", 7, SocketErrorCode::CheckConnection},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ServiceClient client;
        if (c.code == SocketErrorCode::TimedOut)
            client.setConnectTimeout(300);
        Recorder rec(client);
        // rexec, so that the client speaks first.
        ASSERT_TRUE(client.rexec(c.host, "user", "password", "true", c.port));
        // Even the empty host name gets true from rexec: these failures are reported through the
        // events, so the test waits for Closed and then expects exactly one error.
        ASSERT_TRUE(QTest::qWaitFor([&] { return rec.closed(); }, 5000));
        ASSERT_EQ(rec.errors, QList<int>{c.code});
        EXPECT_NE(rec.statesAtError.value(0), ServiceClient::Closed) << "the error comes first";
        EXPECT_EQ(client.errorCode(), c.code);
        EXPECT_FALSE(client.errorText().isEmpty());
    }
}

TEST_F(ServiceClientTest, ANewConnectDropsTheOldOneWithoutEvents)
{
    ServiceClient client;
    ASSERT_TRUE(client.connectToHost("127.0.0.1", port("chargen-tcp")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() > 0; }, 5000));
    // Attached only now, with chargen data already waiting unread, so it records just what the
    // second connect causes. Leftover data would break the size limit below, as two chargen lines
    // of 74 bytes already exceed 100, and a Closed for the old connection would come before
    // Connecting.
    Recorder rec(client);
    ASSERT_TRUE(client.connectToHost("127.0.0.1", port("daytime-tcp")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.closed(); }, 5000));
    EXPECT_TRUE(rec.data.endsWith("\r\n"));
    EXPECT_LT(rec.data.size(), 100) << "nothing of chargen";
    EXPECT_EQ(rec.states.first(), ServiceClient::Connecting);
    EXPECT_TRUE(rec.errors.isEmpty());
}

TEST_F(ServiceClientTest, ClosedFromItsOwnConnectingEventItStaysClosed)
{
    ServiceClient client;
    // The Recorder must be connected before the closing handler, since Qt calls slots in the order
    // they were connected. It notes Connecting first, then the handler's close raises Closed
    // inside the same event. The other way round it would note Closed before Connecting.
    Recorder rec(client);
    QObject::connect(&client, &ServiceClient::stateChanged, &client, [&](ServiceClient::State s) {
        if (s == ServiceClient::Connecting)
            client.close();
    });
    ASSERT_TRUE(client.connectToHost("127.0.0.1", port("chargen-tcp")));
    EXPECT_EQ(client.state(), ServiceClient::Closed);
    // Given the time chargen takes to send its first line, nothing more happens.
    ServiceClient witness;
    ASSERT_TRUE(witness.connectToHost("127.0.0.1", port("chargen-tcp")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return witness.bytesAvailable() > 0; }, 5000));
    EXPECT_EQ(rec.states, (QList<ServiceClient::State>{ServiceClient::Connecting, ServiceClient::Closed}));
    EXPECT_EQ(client.bytesAvailable(), 0);
    EXPECT_TRUE(rec.errors.isEmpty());
}

} // namespace
